#pragma once
#include <QObject>
#include <memory>
#include <string>

#include "rater/Dialogs.h"

namespace corvanta {

// The window's folder-browse dialog: opens at SelectedFolder and leaves the chosen folder there.
class TBrowseDlg : public QObject {
  Q_OBJECT
 public:
  TBrowseDlg(std::shared_ptr<Dialogs> dialogs, QObject* parent = nullptr)
      : QObject(parent), dialogs_(std::move(dialogs)) {}

  std::string SelectedFolder;
  // Runs the modal browser; true when the operator confirmed a folder (now SelectedFolder).
  bool Execute() { return dialogs_->BrowseFolder(kApplicationTitle, SelectedFolder); }

 private:
  std::shared_ptr<Dialogs> dialogs_;
};

}  // namespace corvanta
