#include "export/WordExport.h"

#include <future>

#include "export/DocxBuilder.h"
#include "export/RemoteImages.h"

namespace wren::WordExport {

Bytes makeDocx(const md::Markdown& document, const Options& options, const FetchSettings& fetch) {
  RemoteImageMap remote;
  const std::vector<std::string> sources =
      options.embedPictures ? remoteImageSources(document) : std::vector<std::string>{};
  if (!sources.empty() && fetch.maxSources > 0) {
    // Downloads run off the calling thread; the package is built here once they are done.
    remote = std::async(std::launch::async, [&] { return fetchRemoteImages(sources, fetch); }).get();
  }
  DocxBuilder builder(options, std::move(remote));
  return builder.buildPackage(document);
}

}  // namespace wren::WordExport
