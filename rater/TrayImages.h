#pragma once
#include <QIcon>
#include <QObject>
#include <vector>

namespace corvanta {

// The window's image list: image 0 the idle tray image, image 1 the busy one, 16 by 16,
// drawn in code.
class TImageList : public QObject {
  Q_OBJECT
 public:
  enum { kIdle = 0, kBusy = 1 };
  explicit TImageList(QObject* parent = nullptr);

  int Count() const { return static_cast<int>(images_.size()); }
  // The image at index; an empty icon for an index the list does not hold.
  QIcon Icon(int index) const;

 private:
  std::vector<QIcon> images_;
};

}  // namespace corvanta
