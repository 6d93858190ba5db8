#include "rater/QtDialogs.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "rater/Cp1252.h"

namespace corvanta {

namespace {

QMessageBox::Icon BoxIcon(Dialogs::Icon icon) {
  switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Error: return QMessageBox::Critical;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    case Dialogs::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void QtDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  // The caller waits for the answer, but the box is modal to nothing: while it holds a cycle
  // the window and the tray menu stay usable (a Close then waits for the cycle's end).
  QMessageBox box(BoxIcon(icon), FromCp1252(caption), FromCp1252(text), QMessageBox::Ok, parent_);
  box.setWindowModality(Qt::NonModal);
  QEventLoop answered;
  QObject::connect(&box, &QMessageBox::finished, &answered, &QEventLoop::quit);
  box.show();
  box.raise();
  answered.exec();
}

bool QtDialogs::Input(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, FromCp1252(caption), FromCp1252(prompt), QLineEdit::Normal,
                                             FromCp1252(value), &ok);
  if (ok) value = ToCp1252(text);
  return ok;
}

bool QtDialogs::Confirm(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Question, FromCp1252(caption), FromCp1252(text),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::BrowseFolder(const std::string& caption, std::string& folder) {
  // Folder names are bytes on disk; the dialog works in local 8-bit names.
  const QString chosen =
      QFileDialog::getExistingDirectory(parent_, FromCp1252(caption), QString::fromLocal8Bit(folder.c_str()));
  if (chosen.isEmpty()) return false;
  folder = chosen.toLocal8Bit().toStdString();
  return true;
}

}  // namespace corvanta
