/*
 * Builds the banner and words its message. The constructor puts a label and two buttons in a box
 * inside a revealer; show() sets the text and opens the revealer, hide() closes it, and either
 * button hides the bar before calling its callback. The widgets are held by the widget tree, not
 * by this object, so its pointers are good only while that tree lives.
 */
#include "app/window/RemotePicturesBar.h"

#include "app/window/AccessibleNames.h"

namespace wren {

namespace {

// The look of libadwaita's banner: a strip of the accent colour, text and buttons centred.
constexpr const char* kBannerCss =
    ".wren-banner { background-color: alpha(@accent_bg_color, 0.3); padding: 6px 12px; }"
    ".wren-banner label { font-weight: bold; }";

// The flag is set only once there is a display, so a call made too early leaves the work to a
// later one.
void addBannerStyleOnce() {
  static bool added = false;
  if (added || gdk_display_get_default() == nullptr) return;
  added = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kBannerCss, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// The site of an http(s) address: what lies between "//" and the path, without user
// information; the address itself when it has no such part.
std::string siteOf(const std::string& address) {
  // "//me@Host:80/a" gives "host:80": the part up to the slash, less the user information, in
  // lower case. The port stays, so another port counts as another site. With nothing after the
  // host, substr simply stops at the end of the string.
  const std::size_t start = address.find("//");
  if (start == std::string::npos) return address;
  std::string site = address.substr(start + 2, address.find_first_of("/?#", start + 2) - (start + 2));
  if (const std::size_t at = site.rfind('@'); at != std::string::npos) site.erase(0, at + 1);
  for (char& c : site) c = static_cast<char>(g_ascii_tolower(c));
  return site;
}

GtkButton* addButton(GtkBox* box, const char* label) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_add_css_class(button, "pill");
  gtk_widget_add_css_class(button, "suggested-action");
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  nameMnemonicButtonsByTheirText(button);
  gtk_box_append(box, button);
  return GTK_BUTTON(button);
}

}  // namespace

// The set of sites counts each host once, and the verb follows the pictures, not the sites: "2
// pictures from 1 site were not loaded".
std::string blockedPicturesText(const std::set<std::string>& blocked) {
  std::set<std::string> sites;
  for (const std::string& address : blocked) sites.insert(siteOf(address));
  const std::string pictures = blocked.size() == 1 ? "1 picture" : std::to_string(blocked.size()) + " pictures";
  const std::string from = sites.size() == 1 ? "1 site" : std::to_string(sites.size()) + " sites";
  return pictures + " from " + from + (blocked.size() == 1 ? " was" : " were") + " not loaded";
}

RemotePicturesBar::RemotePicturesBar() {
  addBannerStyleOnce();
  revealer_ = GTK_REVEALER(gtk_revealer_new());
  gtk_widget_set_name(GTK_WIDGET(revealer_), "wren-remote-pictures-bar");
  gtk_revealer_set_transition_type(revealer_, GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_add_css_class(box, "wren-banner");
  gtk_widget_set_halign(box, GTK_ALIGN_FILL);
  label_ = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_wrap(label_, TRUE);
  gtk_label_set_xalign(label_, 0.5);
  gtk_widget_set_hexpand(GTK_WIDGET(label_), TRUE);
  gtk_box_append(GTK_BOX(box), GTK_WIDGET(label_));
  load_ = addButton(GTK_BOX(box), "_Load Pictures");
  always_ = addButton(GTK_BOX(box), "_Always for this folder");
  // addButton marks each button as suggested; only Load Pictures keeps the mark.
  gtk_widget_remove_css_class(GTK_WIDGET(always_), "suggested-action");
  gtk_revealer_set_child(revealer_, box);
  gtk_revealer_set_reveal_child(revealer_, FALSE);
  // The callbacks are looked up at the click, so they may be set after construction or left empty.
  // Hiding comes first, so that a show() made from within the callback is not undone. The handlers
  // hold a bare `this`, so the bar must outlive its buttons.
  g_signal_connect_swapped(load_, "clicked", G_CALLBACK(+[](RemotePicturesBar* self) {
    self->hide();
    if (self->onLoad) self->onLoad();
  }), this);
  g_signal_connect_swapped(always_, "clicked", G_CALLBACK(+[](RemotePicturesBar* self) {
    self->hide();
    if (self->onAlways) self->onAlways();
  }), this);
}

void RemotePicturesBar::show(const std::set<std::string>& blocked) {
  if (blocked.empty()) {
    hide();
    return;
  }
  gtk_label_set_text(label_, blockedPicturesText(blocked).c_str());
  gtk_revealer_set_reveal_child(revealer_, TRUE);
}

// Changes the revealer's target state, which is what shown() reads: it is false at once, while the
// bar may still be sliding away. The label keeps its last text.
void RemotePicturesBar::hide() { gtk_revealer_set_reveal_child(revealer_, FALSE); }

}  // namespace wren
