// Remote pictures of the window's document: loaded or not as the setting says, and under
// Ask the bar that offers them, for this document this time or always for its folder.

#include "app/window/ReaderWindow.h"

namespace wren {

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

void ReaderWindow::setUpRemotePictures() {
  preview_.onRemotePictureBlocked = [this] {
    // Never says nothing: the user chose not to see them.
    if (services_.settings->remotePictures() == RemotePicturesChoice::Ask) {
      remotePicturesBar_.show(preview_.blockedRemotePictures());
    }
  };
  remotePicturesBar_.onLoad = [this] {
    remotePicturesAllowedFor_ = document_->path();
    applyRemotePictures();
  };
  remotePicturesBar_.onAlways = [this] {
    services_.settings->allowRemotePicturesIn(folderOf(document_->path()));
    // Other windows with documents in that folder load theirs too.
    services_.applyRemotePictures();
  };
}

bool ReaderWindow::loadsRemotePictures() const {
  if (remotePicturesAllowedFor_ == document_->path()) return true;
  return services_.settings == nullptr || services_.settings->loadsRemotePictures(document_->path());
}

void ReaderWindow::applyRemotePictures() {
  if (services_.settings->remotePictures() != RemotePicturesChoice::Ask) remotePicturesBar_.hide();
  if (loadsRemotePictures() == pageLoadsRemotePictures_) return;
  // The page again, where it was: with its pictures, or without them (then not even from
  // the view's memory of the page before).
  if (loadsRemotePictures()) {
    reload(false);
    return;
  }
  pageLoadsRemotePictures_ = false;
  preview_.forgetLoadedPictures([weak = std::weak_ptr<ReaderWindow*>(self_)] {
    if (auto window = weak.lock(); window && *window) (*window)->reload(false);
  });
}

}  // namespace wren
