#include "rater/QtDialogs.h"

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
  QMessageBox box(BoxIcon(icon), FromCp1252(caption), FromCp1252(text), QMessageBox::Ok, parent_);
  box.exec();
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
