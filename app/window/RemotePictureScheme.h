#pragma once
// The wren-remote scheme: the only way a remote picture reaches the preview. Each is
// downloaded on a worker thread within the page's limits (how many, how large, how long,
// how many at once), and only while remote pictures are to be loaded at all.

#include <webkit/webkit.h>

namespace wren {

// Registers the scheme on the context once; later calls do nothing.
void registerRemotePictureScheme(WebKitWebContext* context);

}  // namespace wren
