/*
 * Keeps a connection in the shared GlobalODBC and two statements on it, taken down together by
 * Release. open_ is set only once both statements are allocated, and tells the destructor whether
 * a transaction is left to roll back.
 */
#include "stages/ExportConnection.h"

namespace corvanta {

TExportConnection::~TExportConnection() {
  if (open_) GlobalODBC->EndTransaction(false);
  Release();
}

bool TExportConnection::Open(TODBCHooks hooks, const std::string& dataSource, const std::string& user,
                             const std::string& password) {
  GlobalODBC = std::make_unique<TODBC>(std::move(hooks));
  if (GlobalODBC->Connect(dataSource, user, password, "", true, "", "")) {
    lookup_ = std::make_unique<TODBCStatement>(*GlobalODBC, true, false);
    writer_ = std::make_unique<TODBCStatement>(*GlobalODBC, false, false);
    open_ = lookup_->Allocated() && writer_->Allocated();
  }
  if (!open_) Release();
  return open_;
}

bool TExportConnection::End(bool commit) {
  const bool ended = GlobalODBC && GlobalODBC->EndTransaction(commit);
  // Left true, it would send the destructor through GlobalODBC after Release has emptied it.
  open_ = false;
  Release();
  return commit && ended;
}

void TExportConnection::Release() {
  // The statements go before the connection they were made on.
  writer_.reset();
  lookup_.reset();
  GlobalODBC.reset();
}

}  // namespace corvanta
