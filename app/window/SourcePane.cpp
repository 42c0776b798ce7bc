/*
 * Shows Markdown source in a read-only text view, coloured through named tags in its buffer. The
 * constructor builds the widgets and the tags; show() then sets the font, replaces the text, tags
 * the highlighter's spans and has the find bar recount, in that order. Text is tied to a role's
 * tag, not to a colour, so updatePalette() recolours it by changing the tags when the appearance
 * switches. zoom_ links the steps of show(): applyFont() sets it and applyHighlighting() passes it
 * on in the font size.
 */
#include "app/window/SourcePane.h"

#include <cmath>
#include <string>

#include "app/window/Appearance.h"
#include "app/window/Focus.h"
#include "highlight/SourceHighlighter.h"
#include "markdown/FrontMatter.h"

namespace wren {

namespace {

// The names returned here must be among the tags of kRoleColours, which is where the constructor
// gets the role tags it creates.
const char* tagForRole(ColorRole role) {
  switch (role) {
    case ColorRole::labelColor: return "label";
    case ColorRole::secondaryLabelColor: return "secondary";
    case ColorRole::systemIndigoColor: return "indigo";
    case ColorRole::systemOrangeColor: return "orange";
    case ColorRole::linkColor: return "link";
    case ColorRole::systemTealColor: return "teal";
    case ColorRole::systemPinkColor: return "pink";
  }
  return "label";
}


// Colour roles of the highlighter, each with a colour that reads well on the light and on
// the dark text background. Plain text has none: it takes the theme's own text colour,
// which always reads on the theme's background.
struct RoleColour {
  const char* tag;
  // Both colours are null for the role that keeps the theme's text colour; updatePalette() and
  // roleColour() test light alone.
  const char* light;
  const char* dark;
};

constexpr RoleColour kRoleColours[] = {
    {"label", nullptr, nullptr},         {"secondary", "#59636e", "#9da5ae"},
    {"indigo", "#4b48c9", "#a9a7ff"},    {"orange", "#b35200", "#ffa657"},
    {"link", "#0a5fc7", "#6cb6ff"},      {"teal", "#0b7480", "#56d4dd"},
    {"pink", "#bf1a66", "#ff7eb6"},
};

}  // namespace

// findBar_ is built from textView_, so textView_ has to stay declared before it. The sunk
// reference to the column keeps the widgets packed into it alive.
SourcePane::SourcePane()
    : column_(GObjectPtr<GtkWidget>::sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))),
      colouringOff_(gtk_label_new("Colouring is off for files this large.")),
      scroller_(gtk_scrolled_window_new()),
      textView_(GTK_TEXT_VIEW(gtk_text_view_new())),
      findBar_(textView_),
      fontCss_(GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new())) {
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller_), GTK_WIDGET(textView_));
  gtk_widget_set_vexpand(scroller_, TRUE);
  gtk_box_append(GTK_BOX(widget()), findBar_.widget());
  // Said once, above the text, rather than leaving the reader to wonder where the colours went.
  gtk_widget_add_css_class(colouringOff_, "dim-label");
  gtk_widget_add_css_class(colouringOff_, "caption");
  gtk_label_set_xalign(GTK_LABEL(colouringOff_), 0);
  gtk_label_set_wrap(GTK_LABEL(colouringOff_), TRUE);
  gtk_widget_set_margin_start(colouringOff_, 14);
  gtk_widget_set_margin_end(colouringOff_, 14);
  gtk_widget_set_margin_top(colouringOff_, 6);
  gtk_widget_set_margin_bottom(colouringOff_, 6);
  // Hidden until show() meets a text the highlighter turns down; colouringOff() reads this
  // visibility as its answer.
  gtk_widget_set_visible(colouringOff_, FALSE);
  gtk_box_append(GTK_BOX(widget()), colouringOff_);
  gtk_box_append(GTK_BOX(widget()), scroller_);
  gtk_widget_set_size_request(widget(), 240, -1);

  gtk_text_view_set_editable(textView_, FALSE);
  gtk_text_view_set_cursor_visible(textView_, FALSE);
  gtk_text_view_set_monospace(textView_, TRUE);
  gtk_text_view_set_wrap_mode(textView_, GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(textView_, 14);
  gtk_text_view_set_right_margin(textView_, 14);
  gtk_text_view_set_top_margin(textView_, 18);
  gtk_text_view_set_bottom_margin(textView_, 18);
  gtk_accessible_update_property(GTK_ACCESSIBLE(textView_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Markdown source", -1);
  // applyFont() writes its rule for this class, so the two names must match.
  gtk_widget_add_css_class(GTK_WIDGET(textView_), "wren-source");
  // The provider is attached once, still empty, and to this one widget; applyFont() later reloads
  // it in place.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(textView_)),
                                 GTK_STYLE_PROVIDER(fontCss_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  G_GNUC_END_IGNORE_DEPRECATIONS

  GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView_);
  for (const RoleColour& role : kRoleColours) gtk_text_buffer_create_tag(buffer, role.tag, nullptr);
  gtk_text_buffer_create_tag(buffer, "bold", "weight", PANGO_WEIGHT_BOLD, nullptr);
  gtk_text_buffer_create_tag(buffer, "italic", "style", PANGO_STYLE_ITALIC, nullptr);
  gtk_text_buffer_create_tag(buffer, "strike", "strikethrough", TRUE, nullptr);
  // Has to follow the creation of the tags, which it looks up by name and gives their first
  // colours.
  updatePalette();

  // The colours follow the light or dark appearance without a reload.
  appearance_ = Appearance::instance().subscribe([this] { updatePalette(); });
}

// The subscribed callback captures this, so it has to go before the object does.
SourcePane::~SourcePane() { Appearance::instance().unsubscribe(appearance_); }

bool SourcePane::hasFocus() const {
  return holdsFocus(GTK_WIDGET(textView_)) || findBar_.hasFocus();
}

void SourcePane::updatePalette() {
  const bool dark = Appearance::instance().isDark();
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(gtk_text_view_get_buffer(textView_));
  for (const RoleColour& role : kRoleColours) {
    if (role.light == nullptr) continue;
    GtkTextTag* tag = gtk_text_tag_table_lookup(table, role.tag);
    g_object_set(tag, "foreground", dark ? role.dark : role.light, nullptr);
  }
}

GdkRGBA SourcePane::plainTextColour() const {
  GdkRGBA colour{};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(textView_)), &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return colour;
}

// A null or unknown name, like "label", gives the plain text colour.
GdkRGBA SourcePane::roleColour(const char* tag) const {
  for (const RoleColour& role : kRoleColours) {
    if (role.light != nullptr && g_strcmp0(role.tag, tag) == 0) {
      GdkRGBA colour{};
      gdk_rgba_parse(&colour, Appearance::instance().isDark() ? role.dark : role.light);
      return colour;
    }
  }
  return plainTextColour();
}

GdkRGBA SourcePane::backgroundColour() const {
  GdkRGBA colour{1, 1, 1, 1};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_lookup_color(gtk_widget_get_style_context(GTK_WIDGET(textView_)), "theme_base_color", &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return colour;
}

void SourcePane::applyFont(double zoom) {
  // Skips needless restyling; zoom_ starts at 0, so the first real zoom gets through.
  if (zoom == zoom_) return;
  // The line at the top of the view stays at the top at the new size.
  GtkTextMark* top = nullptr;
  GdkRectangle visible{};
  gtk_text_view_get_visible_rect(textView_, &visible);
  // There is a place to keep only when a font was set before, the view is scrolled down and it is
  // on screen.
  if (zoom_ > 0 && visible.y > 0 && gtk_widget_get_mapped(GTK_WIDGET(textView_))) {
    GtkTextIter at;
    gtk_text_view_get_iter_at_location(textView_, &at, visible.x, visible.y);
    // Back to the start of the buffer line, so a wrapped paragraph cut by the top edge is shown
    // from its beginning afterwards.
    gtk_text_iter_set_line_offset(&at, 0);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView_);
    top = gtk_text_buffer_get_mark(buffer, "wren-zoom-top");
    if (top == nullptr) {
      top = gtk_text_buffer_create_mark(buffer, "wren-zoom-top", &at, TRUE);
    } else {
      gtk_text_buffer_move_mark(buffer, top, &at);
    }
  }
  zoom_ = zoom;
  // Whole pixels: a zoom of 1.25 gives 16.25, rounded to 16, and a spacing of 2.4, rounded to 2.
  // At 0.2 the size is 3 and the spacing rounds to 0, which the maximum lifts to 1.
  int size = static_cast<int>(std::lround(13 * zoom));
  std::string css = "textview.wren-source { font-family: monospace; font-size: " +
                    std::to_string(size) + "px; }";
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_css_provider_load_from_data(fontCss_.get(), css.c_str(), -1);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // Line height about 1.15 of the font size.
  int spacing = std::max(1, static_cast<int>(std::lround(size * 0.15)));
  gtk_text_view_set_pixels_below_lines(textView_, spacing);
  gtk_text_view_set_pixels_inside_wrap(textView_, spacing);
  // Scrolling to a mark waits until the text is laid out again.
  if (top != nullptr) gtk_text_view_scroll_to_mark(textView_, top, 0, TRUE, 0, 0);
}

// The font comes first because applyHighlighting() reads zoom_, and the recount last because it
// searches the new text.
void SourcePane::show(const std::string& text, double zoom) {
  applyFont(zoom);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView_);
  // The text buffer refuses NUL characters; show them as replacement characters.
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (c == '\0') {
      shown += "\xEF\xBF\xBD";
    } else {
      shown += c;
    }
  }
  gtk_text_buffer_set_text(buffer, shown.c_str(), static_cast<int>(shown.size()));
  // Highlighting gets the string the buffer holds, so its offsets refer to the same characters.
  gtk_widget_set_visible(colouringOff_, !applyHighlighting(shown));
  findBar_.textReplaced();
}

bool SourcePane::applyHighlighting(const std::string& text) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView_);
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // The base for the whole text: default spans are skipped below, and a text too long to colour
  // keeps this tag alone.
  gtk_text_buffer_apply_tag_by_name(buffer, "label", &start, &end);

  std::u16string utf16 = toUtf16(text);
  HighlightResult result =
      SourceHighlighter::highlight(std::u16string_view(utf16), FontDescription{"monospace", 13 * zoom_});
  if (!result.highlighted) return false;
  // The front matter's length comes in bytes, so the prefix is converted and measured in UTF-16
  // units: an "é" is two bytes but one unit.
  if (auto frontMatter = md::readFrontMatter(text))
    SourceHighlighter::markFrontMatter(result, utf16, toUtf16(std::string_view(text).substr(0, frontMatter->byteLength)).size());
  // The buffer counts characters; the highlighter counts UTF-16 units.
  CodePointOffsets offsets(utf16);
  const ResolvedAttributes plain;
  for (const StyledSpan& span : SourceHighlighter::flatten(result)) {
    if (span.attributes == plain || span.range.length == 0) continue;
    // After an emoji of two UTF-16 units and a space, a span at unit 3 starts at character 2.
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<int>(offsets.at(span.range.location)));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<int>(offsets.at(span.range.end())));
    if (span.attributes.color != ColorRole::labelColor) {
      gtk_text_buffer_remove_tag_by_name(buffer, "label", &start, &end);
      gtk_text_buffer_apply_tag_by_name(buffer, tagForRole(span.attributes.color), &start, &end);
    }
    // The font holds one variant, so bold and italic exclude each other here; strikethrough is
    // separate and can join either.
    if (span.attributes.font == FontVariant::bold) gtk_text_buffer_apply_tag_by_name(buffer, "bold", &start, &end);
    if (span.attributes.font == FontVariant::italic) gtk_text_buffer_apply_tag_by_name(buffer, "italic", &start, &end);
    if (span.attributes.strikethrough) gtk_text_buffer_apply_tag_by_name(buffer, "strike", &start, &end);
  }
  return true;
}

}  // namespace wren
