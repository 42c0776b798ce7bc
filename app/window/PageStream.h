#pragma once
// A page handed to WebKit as it is written: the writer (any thread) adds text, WebKit reads
// it through our scheme as it comes, parses and paints what has arrived. WebKit reads on
// GLib's worker threads, where a read waits for text. A reader that goes away (the page was
// replaced, the view closed) tells the writer, which then stops.

#include <gio/gio.h>

#include <memory>
#include <string>

namespace wren {

class PageStreamWriter {
 public:
  virtual ~PageStreamWriter() = default;
  // Adds text; false once nobody reads the page any more.
  virtual bool write(std::string text) = 0;
  // The page is complete.
  virtual void close() = 0;
  // Whether anybody still reads the page.
  virtual bool wanted() const = 0;
};

// A new stream (owned by the caller) and its writer.
GInputStream* newPageStream(std::shared_ptr<PageStreamWriter>& writer);

}  // namespace wren
