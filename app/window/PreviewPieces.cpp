/*
 * Writes a long document as a page of pieces, some filled with HTML and the rest placeholders, and
 * fills or reveals pieces later. The page thread writes it in short slices and tells the main loop
 * after each, so tasks waiting for a piece can run. Rendering for a fill or a reveal goes to that
 * same thread, between slices, and its HTML comes back to be passed to the page in a script.
 * Scripts and messages carry the build's generation number, which tells one page's traffic from
 * another's. `begin` ends the page before it, and `end` answers whatever still waited.
 */
#include "app/window/PreviewPieces.h"

#include <glib.h>

#include <atomic>
#include <charconv>
#include <cmath>

#include "app/core/PageScripts.h"
#include "app/core/PreviewPage.h"
#include "app/core/RemotePictures.h"
#include "app/window/PageRenderJobs.h"
#include "app/window/PageStream.h"
#include "app/window/PreviewWebView.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

namespace {

// The pieces a new page comes with hold at least this much HTML: the first screen and more.
constexpr std::size_t kFirstScreenBytes = 24 * 1024;
// Placeholders are handed to the page in chunks of about this size.
constexpr std::size_t kChunkBytes = 64 * 1024;
// The page thread writes a page for about this long, then lets other work there go first.
constexpr gint64 kSliceMicroseconds = 15 * 1000;

// Each build takes the next number, so no two pages of this process share one.
std::atomic<std::uint64_t> nextGeneration{1};

// Empty words are kept, because positions matter to `handle`: "heading 5 3 " gives four words, the
// last empty. The views point into `text` and must not outlive it.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (!text.empty() && text.back() == ' ') out.emplace_back();
  return out;
}

// The whole word has to be a number: "12x", an empty word and a value too large all give nothing.
std::optional<std::size_t> number(std::string_view word) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

// One page of pieces being written, and then shown. The renderers and the part writer are
// used on the page thread only.
struct PreviewPieces::Build {
  Build(const md::Markdown& document, std::string title)
      : document(document),
        title(std::move(title)),
        shown(previewRenderer([](const std::string& source) { return previewImageSource(source); }, true)) {}

  const std::uint64_t generation = nextGeneration++;
  // A copy of its own, so the page thread can go on reading it whatever the window does with its
  // document.
  const md::Markdown document;
  const std::string title;
  // Shared, since `pieces` hands it out and a search may still hold it after the build is gone.
  const std::shared_ptr<PagePieces> pieces = std::make_shared<PagePieces>();
  std::shared_ptr<PageStreamWriter> writer;
  std::optional<std::size_t> target;  // the piece to show, and how far into it
  double targetOffset = 0;
  // Set by `end` on the window's side and read on the page thread, hence atomic.
  std::atomic<bool> stopped{false};

  const md::HTMLRenderer plain;  // finds the pieces: what it writes is only measured
  const md::HTMLRenderer shown;  // writes them for the page
  std::unique_ptr<md::PagePartWriter> pass;
  std::size_t written = 0;
  std::size_t filledBytes = 0;
  std::string pending;

  std::string quotedGeneration() const { return scriptString(std::to_string(generation)); }

  // Writes the page for a while; whether more remains.
  bool step() {
    if (stopped || !writer->wanted()) return false;
    // The first slice opens the page; later ones go on from where `pass` stopped.
    if (!pass) {
      writer->write(piecesPageStart(title, readerPageCSS(), generation));
      pass = std::make_unique<md::PagePartWriter>(plain, document, kPieceBytes);
    }
    // The time is checked between pieces, so a slice runs over by whatever its last piece takes.
    const gint64 until = g_get_monotonic_time() + kSliceMicroseconds;
    while (g_get_monotonic_time() < until) {
      std::optional<md::PagePartWriter::Written> next = pass->next();
      if (!next) {
        // The end of the page goes out with whatever was still pending, and the piece list is
        // marked complete last.
        pending += kPiecesPageEnd;
        writer->write(std::exchange(pending, {}));
        writer->close();
        pieces->finish();
        return false;
      }
      // Counts in step with `pieces->add`, so `k` is also the index of the piece just added.
      const std::size_t k = written++;
      pieces->add(std::move(next->part), next->html);
      const md::PagePart& part = (*pieces)[k];
      // With target 5, pieces 4, 5 and 6 are filled; adding to `k` instead of subtracting from the
      // target keeps target 0 from wrapping. Without a target, pieces are filled until the HTML
      // reaches 24 KiB: at 10 KiB each, the first three.
      const bool filled = target ? k + 1 >= *target && k <= *target + 1 : filledBytes < kFirstScreenBytes;
      if (filled) {
        const std::string html = md::renderPagePart(shown, document, part);
        filledBytes += html.size();
        pending += filledPiece(k, part, html, target && k == *target ? std::optional(targetOffset) : std::nullopt);
      } else {
        pending += emptyPiece(k, part);
      }
      // A filled piece is sent at once because it is what the reader is waiting to see;
      // placeholders gather into larger chunks.
      if (filled || pending.size() >= kChunkBytes) {
        if (!writer->write(std::exchange(pending, {}))) return false;
      }
    }
    return writer->write(std::exchange(pending, {}));
  }
};

PreviewPieces::PreviewPieces(PreviewWebView& preview) : preview_(preview) {}

PreviewPieces::~PreviewPieces() {
  *self_ = nullptr;
  end();
}

GInputStream* PreviewPieces::begin(const md::Markdown& document, const std::string& title,
                                   std::optional<double> place) {
  end();
  build_ = std::make_shared<Build>(document, title);
  // A place from `kPartPlaces` up holds a piece, counted from one, in steps of 1e7, and an offset
  // within it. 3e7 + 250 above that base means index 2, offset 250; less than 1e7 above it names
  // no piece.
  if (place && *place >= kPartPlaces) {
    const double within = *place - kPartPlaces;
    const double piece = std::floor(within / 1e7);
    if (piece >= 1) {
      build_->target = static_cast<std::size_t>(piece) - 1;
      build_->targetOffset = within - piece * 1e7;
    }
  }
  // Stands in until the page reports what is in view, so a search begun early starts at the
  // restored place.
  pieceInView_ = build_->target.value_or(0);
  GInputStream* stream = newPageStream(build_->writer);
  // The page thread writes a slice at a time; after each the window learns of the pieces
  // found, which tasks may have waited for.
  struct Step {
    // The queued slice shares the build and keeps it alive, but holds its owner weakly. Queueing
    // one slice at a time lets renders asked for in between take their turn.
    static void post(std::shared_ptr<Build> build, std::weak_ptr<PreviewPieces*> owner) {
      runOnPageThread([build, owner] {
        const bool more = build->step();
        // The idle source owns this pointer and frees it through its destroy function.
        auto* notice = new std::weak_ptr<PreviewPieces*>(owner);
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
          if (auto alive = static_cast<std::weak_ptr<PreviewPieces*>*>(data)->lock(); alive && *alive) {
            (*alive)->piecesAdvanced();
          }
          return G_SOURCE_REMOVE;
        }, notice, [](gpointer data) { delete static_cast<std::weak_ptr<PreviewPieces*>*>(data); });
        if (more) post(build, owner);
      });
    }
  };
  Step::post(build_, self_);
  return stream;
}

void PreviewPieces::end() {
  // The page thread may still hold the build; the flag makes its next slice return at once.
  if (build_) build_->stopped = true;
  build_.reset();
  // Whatever waited for pieces of that page learns there are none.
  auto waiting = std::exchange(waiting_, {});
  for (auto& [k, task] : waiting) task(false);
}

std::shared_ptr<const PagePieces> PreviewPieces::pieces() const {
  return build_ ? build_->pieces : nullptr;
}

md::Markdown PreviewPieces::document() const { return build_ ? build_->document : md::Markdown(); }

// Answers at once when the matter is settled, otherwise keeps the task for `piecesAdvanced` or
// `end`. The task may thus run before this returns.
void PreviewPieces::whenKnown(std::size_t k, std::function<void(bool known)> task) {
  if (!build_) {
    task(false);
    return;
  }
  if (k < build_->pieces->size()) {
    task(true);
  } else if (build_->pieces->complete()) {
    task(false);
  } else {
    waiting_.emplace_back(k, std::move(task));
  }
}

void PreviewPieces::piecesAdvanced() {
  if (!build_ || waiting_.empty()) return;
  const std::size_t known = build_->pieces->size();
  const bool complete = build_->pieces->complete();
  // Ready tasks are moved out first, because running one may add to `waiting_` while it is being
  // searched.
  std::vector<std::pair<std::size_t, std::function<void(bool)>>> ready;
  std::erase_if(waiting_, [&](auto& entry) {
    if (entry.first >= known && !complete) return false;
    ready.push_back(std::move(entry));
    return true;
  });
  for (auto& [k, task] : ready) task(k < known);
}

// The indices must be of known pieces, and `build_` must be set. The renderers belong to the page
// thread, so the HTML is made there and returns through an idle source.
void PreviewPieces::render(std::vector<std::size_t> wanted,
                           std::function<void(std::vector<std::pair<std::size_t, std::string>>)> done) {
  struct Rendered {
    std::weak_ptr<PreviewPieces*> owner;
    std::weak_ptr<Build> build;
    std::vector<std::pair<std::size_t, std::string>> pieces;
    std::function<void(std::vector<std::pair<std::size_t, std::string>>)> done;
  };
  runOnPageThread([build = build_, wanted = std::move(wanted), owner = std::weak_ptr<PreviewPieces*>(self_),
                   done = std::move(done)]() mutable {
    // A build stopped before its turn drops the request, and `done` is not called.
    if (build->stopped) return;
    auto* rendered = new Rendered{owner, build, {}, std::move(done)};
    for (const std::size_t k : wanted) {
      rendered->pieces.emplace_back(k, md::renderPagePart(build->shown, build->document, (*build->pieces)[k]));
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
      auto& r = *static_cast<Rendered*>(data);
      auto alive = r.owner.lock();
      // Only for the page still shown.
      if (alive && *alive && (*alive)->build_ == r.build.lock()) r.done(std::move(r.pieces));
      return G_SOURCE_REMOVE;
    }, rendered, [](gpointer data) { delete static_cast<Rendered*>(data); });
  });
}

// Known pieces go to the page in one batch; each of the others waits and is then filled alone.
void PreviewPieces::fill(std::vector<std::size_t> wanted) {
  if (!build_) return;
  std::vector<std::size_t> known;
  for (const std::size_t k : wanted) {
    if (k < build_->pieces->size()) {
      known.push_back(k);
    } else {
      whenKnown(k, [this, k](bool isKnown) {
        if (isKnown) fill({k});
      });
    }
  }
  if (known.empty()) return;
  render(std::move(known), [this](std::vector<std::pair<std::size_t, std::string>> rendered) {
    std::string script = "window.wrenPieces.fill(" + build_->quotedGeneration() + ", [";
    for (const auto& [k, html] : rendered) {
      // The comma after the last entry is allowed in a script array and adds no element.
      script += '[' + std::to_string(k) + ", " + scriptString(html) + "],";
    }
    script += "])";
    preview_.evaluate(script);
  });
}

// Messages read as a kind, a generation and arguments: "need 7 3 4" asks page 7 for pieces 3 and
// 4, and "heading 7 3 intro" says piece 3 is in view under the heading "intro".
void PreviewPieces::handle(std::string_view message) {
  if (!build_) return;
  const std::vector<std::string_view> parts = words(message);
  if (parts.size() < 2 || parts[1] != std::to_string(build_->generation)) return;  // another page's
  if (parts[0] == "need") {
    std::vector<std::size_t> wanted;
    for (std::size_t i = 2; i < parts.size(); ++i)
      if (const auto k = number(parts[i])) wanted.push_back(*k);
    fill(std::move(wanted));
  } else if (parts[0] == "heading" && parts.size() >= 3) {
    const std::optional<std::size_t> k = number(parts[2]);
    if (!k) return;
    pieceInView_ = *k;
    std::string id = parts.size() >= 4 ? std::string(parts[3]) : std::string();
    // The page named no heading, so the piece list supplies the one before this piece.
    if (id.empty()) id = build_->pieces->headingBefore(*k);
    if (onHeadingInView) onHeadingInView(id);
  }
}

// Looks for the piece holding the id and sends its HTML along, so the page can fill it before
// going there. `done` may be empty.
void PreviewPieces::revealAnchor(const std::string& id, std::function<void(bool)> done) {
  const auto answer = [done](bool ok, const std::string& value) {
    if (done) done(ok && value == "shown");
  };
  const std::string target = "{id: " + scriptString(id) + "}";
  if (!build_) {
    preview_.evaluate("window.wrenPieces.reveal(null, 0, null, " + target + ")",
                      [answer](bool ok, const std::string& value, std::optional<double>) { answer(ok, value); });
    return;
  }
  const std::optional<std::size_t> piece = build_->pieces->pieceOf(id);
  if (!piece) {
    if (!build_->pieces->complete()) {
      // Not found yet: once every piece is known.
      whenKnown(SIZE_MAX, [this, id, done](bool) {
        if (build_ && build_->pieces->complete()) revealAnchor(id, done);
        else if (done) done(false);
      });
      return;
    }
    // Not in a piece's HTML as written (an id some markup made): perhaps in the page.
    preview_.evaluate("window.wrenPieces.reveal(" + build_->quotedGeneration() + ", 0, null, " + target + ")",
                      [answer](bool ok, const std::string& value, std::optional<double>) { answer(ok, value); });
    return;
  }
  render({*piece}, [this, target, answer](std::vector<std::pair<std::size_t, std::string>> rendered) {
    const auto& [k, html] = rendered.front();
    preview_.evaluate("window.wrenPieces.reveal(" + build_->quotedGeneration() + ", " + std::to_string(k) + ", " +
                          scriptString(html) + ", " + target + ")",
                      [answer](bool ok, const std::string& value, std::optional<double>) { answer(ok, value); });
  });
}

// For an unknown piece nothing happens and `done` is not called. When the page answers, `done`
// runs whether or not the script succeeded, so it must be set.
void PreviewPieces::revealPiece(std::size_t k, std::function<void()> done) {
  if (!build_ || k >= build_->pieces->size()) return;
  render({k}, [this, done](std::vector<std::pair<std::size_t, std::string>> rendered) {
    const auto& [piece, html] = rendered.front();
    preview_.evaluate("window.wrenPieces.reveal(" + build_->quotedGeneration() + ", " + std::to_string(piece) + ", " +
                          scriptString(html) + ", {place: 0})",
                      [done](bool, const std::string&, std::optional<double>) { done(); });
  });
}

// `ordinal` goes to the page as it is, negative values included. `done` gets the ordinal the page
// chose, or -1 when the script failed, gave no number, or the piece does not exist.
void PreviewPieces::revealMatch(std::size_t piece, const std::string& query, int ordinal,
                                std::function<void(int)> done) {
  const std::string target = "{find: " + scriptString(query) + ", ordinal: " + std::to_string(ordinal) + "}";
  const auto answer = [done](bool ok, const std::string&, std::optional<double> number) {
    done(ok && number ? static_cast<int>(*number) : -1);
  };
  if (!build_) {
    // `Number` turns the script's result into the numeric answer that `answer` reads.
    preview_.evaluate("Number(window.wrenPieces.reveal(null, 0, null, " + target + "))", answer);
    return;
  }
  // A search can ask for a piece the page thread has not written yet, so the reveal waits until it
  // is known.
  whenKnown(piece, [this, piece, target, answer, done](bool known) {
    if (!known || !build_) {
      done(-1);
      return;
    }
    render({piece}, [this, target, answer](std::vector<std::pair<std::size_t, std::string>> rendered) {
      const auto& [k, html] = rendered.front();
      preview_.evaluate("Number(window.wrenPieces.reveal(" + build_->quotedGeneration() + ", " + std::to_string(k) +
                            ", " + scriptString(html) + ", " + target + "))",
                        answer);
    });
  });
}

}  // namespace wren
