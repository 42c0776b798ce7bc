/*
 * Gathers the http and https picture sources of a parsed document and downloads them into a map
 * from source to body. One SourceCollector walks the body and then the footnotes, so its set of
 * seen strings spans both. For the download each source gets a Transfer and a curl handle, and one
 * multi handle drives them together on the calling thread. Curl calls back into onData, openSocket
 * and beforeRequest, which find their Transfer through the user pointer. The transfers share one
 * Downloads without a lock, because the callbacks run inside curl_multi_perform. Transfers and
 * Downloads must outlive the handles.
 */
#include "export/RemoteImages.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <mutex>
#include <unordered_set>

#include "export/DocxText.h"
#include "export/FetchAddresses.h"

namespace wren {

namespace {

// Walks blocks and inlines in document order with explicit stacks, so deep nesting
// cannot exhaust the call stack.
class SourceCollector {
 public:
  void blocks(md::Blocks roots) {
    // Each entry is a list and the index of its next block; when a nested list is done, its parent
    // resumes at the stored index.
    std::vector<std::pair<md::Blocks, std::size_t>> stack{{roots, 0}};
    while (!stack.empty()) {
      auto& [list, index] = stack.back();
      if (index == list.size()) {
        stack.pop_back();
        continue;
      }
      // The index moves on before anything is pushed: a push may reallocate the stack, and then
      // `list` and `index` refer to freed memory.
      const md::Block& b = list[index++];
      using Kind = md::Block::Kind;
      switch (b.kind) {
        case Kind::paragraph:
        case Kind::heading:
          inlines(b.inlines());
          break;
        case Kind::blockQuote:
        case Kind::alert:
          stack.emplace_back(b.children(), 0);
          break;
        case Kind::list:
          // Pushed last to first, since the top of the stack is visited first: items 1, 2, 3 go on
          // as 3, 2, 1 and come off in document order.
          for (auto item = b.list().items.rbegin(); item != b.list().items.rend(); ++item)
            stack.emplace_back(item->blocks(), 0);
          break;
        case Kind::table:
          for (const auto& cell : b.table().header) inlines(cell);
          for (const auto& row : b.table().rows)
            for (const auto& cell : row) inlines(cell);
          break;
        case Kind::html:
          html(b.text());
          break;
        case Kind::code:
        case Kind::thematicBreak:
        case Kind::math:
          break;
      }
    }
  }

  std::vector<std::string> sources;

 private:
  void inlines(md::Inlines roots) {
    std::vector<std::pair<md::Inlines, std::size_t>> stack{{roots, 0}};
    while (!stack.empty()) {
      auto& [list, index] = stack.back();
      if (index == list.size()) {
        stack.pop_back();
        continue;
      }
      const md::Inline& i = list[index++];
      using Kind = md::Inline::Kind;
      switch (i.kind) {
        case Kind::emphasis:
        case Kind::strong:
        case Kind::strikethrough:
        case Kind::link:
          stack.emplace_back(i.children(), 0);
          break;
        case Kind::image:
          if (i.source().rfind("http://", 0) == 0 || i.source().rfind("https://", 0) == 0) add(std::string(i.source()));
          break;
        case Kind::html:
          html(i.text());
          break;
        default:
          break;
      }
    }
  }

  void html(std::string_view text) {
    for (const std::string& s : imageSources(text))
      if (s.rfind("http", 0) == 0) add(s);
  }

  void add(const std::string& s) {
    // The insert reports whether the string is new, so a repeated source keeps the position of its
    // first appearance.
    if (seen_.insert(s).second) sources.push_back(s);
  }

  std::unordered_set<std::string> seen_;
};

// What the transfers of one export share; only the thread running them touches it.
struct Downloads {
  Downloads(int loopbackTestPort, std::size_t maxTotal) : addresses(loopbackTestPort), maxTotalBytes(maxTotal) {}
  FetchAddresses addresses;
  std::size_t maxTotalBytes;  // bodies are counted as they arrive, after any decompression
  std::size_t totalBytes = 0;
};

struct Transfer {
  std::string source;
  std::string body;
  // Compared with the body so far plus the arriving chunk, so a body of exactly this size is still
  // kept.
  std::size_t maxBytes = 0;  // a larger body is abandoned: it bounds memory
  bool tooLarge = false;
  Downloads* downloads = nullptr;
  // Set by makeEasy for beforeRequest, which has no handle among its arguments; fetchRemoteImages
  // cleans it up.
  CURL* easy = nullptr;
};

// Curl's write callback: any result other than the number of bytes offered fails the transfer. A
// chunk is taken whole or not at all: with a limit of 100 and 90 bytes held, a chunk of 20 is
// refused and the body stays at 90.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > t->maxBytes || t->downloads->totalBytes + n > t->downloads->maxTotalBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  t->downloads->totalBytes += n;
  return n;
}

// Every connection, also after a redirect or a second name lookup, is checked on the
// address it is about to use.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
  const auto* t = static_cast<const Transfer*>(user);
  // A bad socket makes curl treat this address as a failed connection, before a single packet goes
  // out to it.
  if (!t->downloads->addresses.allowsConnection(&address->addr)) return CURL_SOCKET_BAD;
  // Close-on-exec keeps the descriptor from leaking into programs the process starts.
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Every request, redirects included: through a proxy the connection says nothing of the
// host asked for.
int beforeRequest(void* user, char*, char*, int, int) {
  const auto* t = static_cast<const Transfer*>(user);
  char* url = nullptr;
  // The effective URL is the one in use now, so after a redirect it is the new target and not
  // t->source. The string belongs to the handle and is not freed here.
  curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
  return t->downloads->addresses.allowsURL(url) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// Global setup has to happen once per process and before other curl calls; call_once makes a
// second export thread wait until the first has finished it.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns a handle the caller must clean up, or null when the source does not parse or curl cannot
// make one. The handle keeps the address of `t`, so `t` may not move or die before the cleanup.
CURL* makeEasy(Transfer& t, const WordExport::FetchSettings& settings) {
  // An unparseable source never reaches the network.
  CURLU* parsed = curl_url();
  // Without flags the parser wants a scheme, so "example.png" fails here instead of being taken
  // for a host name.
  const bool valid = curl_url_set(parsed, CURLUPART_URL, t.source.c_str(), 0) == CURLUE_OK;
  curl_url_cleanup(parsed);
  if (!valid) return nullptr;
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  curl_easy_setopt(easy, CURLOPT_URL, t.source.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Keeps curl from using signals for its timeouts, which would disturb the other threads of the
  // process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The request timeout bounds silence (connecting, or no data for that long); the
  // resource timeout bounds the whole transfer.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.requestTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Whole seconds, rounded up and at least one, because zero would turn the check off: 1500 ms
  // gives 2, 200 ms gives 1.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (settings.requestTimeoutMs + 999) / 1000));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings.resourceTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, beforeRequest);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);
  t.easy = easy;
  return easy;
}

}  // namespace

std::vector<std::string> remoteImageSources(const md::Markdown& document) {
  SourceCollector collector;
  collector.blocks(document.blocks());
  for (const md::Footnote& note : document.footnotes()) collector.blocks(note.blocks);
  // A member is not moved implicitly on return; without the move the whole list would be copied.
  return std::move(collector.sources);
}

RemoteImageMap fetchRemoteImages(const std::vector<std::string>& sources, const WordExport::FetchSettings& settings) {
  RemoteImageMap results;
  if (sources.empty()) return results;
  initCurlOnce();

  const std::size_t count = std::min(sources.size(), settings.maxSources);
  Downloads downloads(settings.loopbackPortForTests, settings.maxTotalBytes);
  // Sized once and not grown afterwards, because the curl options hold pointers to the elements.
  std::vector<Transfer> transfers(count);
  CURLM* multi = curl_multi_init();
  if (!multi) return results;
  curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(count));
  std::vector<CURL*> handles;
  for (std::size_t i = 0; i < count; ++i) {
    transfers[i].source = sources[i];
    transfers[i].maxBytes = settings.maxBytes;
    transfers[i].downloads = &downloads;
    // A source without a handle is skipped, and so is missing from the results.
    if (CURL* easy = makeEasy(transfers[i], settings)) {
      curl_multi_add_handle(multi, easy);
      handles.push_back(easy);
    }
  }

  int running = 0;
  do {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int messages = 0;
    // Emptied after each perform, so finished bodies are settled before the next chunks count
    // against the total.
    while (CURLMsg* msg = curl_multi_info_read(multi, &messages)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      if (!t) continue;
      // An HTTP error page is a successful transfer to curl, so the status needs its own test.
      if (msg->data.result == CURLE_OK && status < 400 && !t->tooLarge) {
        results.emplace(t->source, std::move(t->body));
      } else {
        // A body that is not kept gives its share of the total back.
        downloads.totalBytes -= t->body.size();
        std::string().swap(t->body);
      }
    }
    // Waits for network activity, but 200 ms at most, so a cancellation is noticed soon even on a
    // silent connection.
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 200, nullptr);
  } while (running > 0 && !(settings.cancelled != nullptr && *settings.cancelled));

  // Handles leave the multi handle before they are cleaned up, and the multi handle goes last, the
  // order curl asks for. After a cancellation this also drops unfinished transfers, while results
  // already stored are returned.
  for (CURL* easy : handles) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(multi);
  return results;
}

}  // namespace wren
