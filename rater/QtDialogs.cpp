#include "rater/QtDialogs.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>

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

bool HasDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool QtDialogs::Answer(QDialog& dialog) {
  // Modal to nothing: while a box holds a cycle the window and the tray menu stay usable (a
  // Close then closes the box, and the cycle carries it out at its end).
  dialog.setWindowModality(Qt::NonModal);
  QEventLoop answered;
  QObject::connect(&dialog, &QDialog::finished, &answered, &QEventLoop::quit);
  open_.emplace_back(&dialog);
  dialog.show();
  dialog.raise();
  answered.exec();
  open_.erase(std::remove(open_.begin(), open_.end(), QPointer<QDialog>(&dialog)), open_.end());
  return dialog.result() == QDialog::Accepted;
}

void QtDialogs::CloseAll() {
  closing_ = true;
  // Each closes with its default answer; its caller goes on once control returns to it.
  for (const QPointer<QDialog>& dialog : std::vector<QPointer<QDialog>>(open_))
    if (dialog) dialog->reject();
}

void QtDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  if (!Waits()) return;
  QMessageBox box(BoxIcon(icon), FromCp1252(caption), FromCp1252(text), QMessageBox::Ok, parent_);
  Answer(box);
}

bool QtDialogs::Input(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!Waits()) return false;
  QInputDialog dialog(parent_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(FromCp1252(caption));
  dialog.setLabelText(FromCp1252(prompt));
  dialog.setTextValue(FromCp1252(value));
  if (!Answer(dialog)) return false;
  value = ToCp1252(dialog.textValue());
  return true;
}

bool QtDialogs::Confirm(const std::string& caption, const std::string& text) {
  if (!Waits()) return false;
  QMessageBox box(QMessageBox::Question, FromCp1252(caption), FromCp1252(text), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  Answer(box);
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

bool QtDialogs::BrowseFolder(const std::string& caption, std::string& folder) {
  if (!Waits()) return false;
  // Folder names are bytes on disk; the dialog works in local 8-bit names.
  QFileDialog dialog(parent_, FromCp1252(caption), QString::fromLocal8Bit(folder.c_str()));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!Answer(dialog) || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  if (chosen.isEmpty()) return false;
  folder = chosen.toLocal8Bit().toStdString();
  return true;
}

}  // namespace corvanta
