/*
 * Runs one info bar that carries two kinds of message, each replacing the text of the last:
 * refused pictures, with a button that passes their folders to `onAllow`, and a count of pictures
 * left out, with that button hidden. Refused paths stay collected until the button is used or
 * clear() is called. Closing the bar only hides it, so the next refusal counts the earlier ones
 * too.
 */
#include "app/window/PictureNotice.h"

#include "app/core/LinkQuestion.h"
#include "app/window/AccessibleNames.h"

namespace wren {

namespace {

// "/home/a/b.png" gives "/home/a"; for "/b.png" the root is kept as "/", where cutting at the
// slash would leave nothing.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// GTK's own response ids are negative, so a positive one cannot clash with GTK_RESPONSE_CLOSE.
constexpr int kAllow = 1;

}  // namespace

PictureNotice::PictureNotice() {
  bar_ = GTK_INFO_BAR(gtk_info_bar_new());
  gtk_widget_set_name(GTK_WIDGET(bar_), "wren-picture-notice");
  gtk_info_bar_set_message_type(bar_, GTK_MESSAGE_INFO);
  label_ = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_wrap(label_, TRUE);
  gtk_label_set_xalign(label_, 0);
  gtk_info_bar_add_child(bar_, GTK_WIDGET(label_));
  allow_ = gtk_info_bar_add_button(bar_, "_Show Them", kAllow);
  nameMnemonicButtonsByTheirText(allow_);
  // Our own close button rather than GTK's, which a screen reader cannot name.
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic");
  gtk_widget_add_css_class(close, "flat");
  gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(close, "Close");
  gtk_accessible_update_property(GTK_ACCESSIBLE(close), GTK_ACCESSIBLE_PROPERTY_LABEL, "Close", -1);
  gtk_info_bar_add_action_widget(bar_, close, GTK_RESPONSE_CLOSE);
  gtk_info_bar_set_revealed(bar_, FALSE);
  // The handler gets a plain pointer to this object, which must stay at its address for as long as
  // the bar can respond.
  g_signal_connect(bar_, "response", G_CALLBACK(+[](GtkInfoBar* bar, int response, PictureNotice* self) {
    if (response == kAllow && self->onAllow) {
      // The set gives each folder once, however many files it had. The paths are emptied and the
      // bar hidden before `onAllow` runs, so a refusal during that call starts a new count and its
      // notice stays up.
      std::set<std::string> folders;
      for (const std::string& path : self->refused_) folders.insert(folderOf(path));
      self->refused_.clear();
      gtk_info_bar_set_revealed(bar, FALSE);
      self->onAllow(std::vector<std::string>(folders.begin(), folders.end()));
      return;
    }
    gtk_info_bar_set_revealed(bar, FALSE);
  }), this);
}

void PictureNotice::addRefused(const std::string& path) {
  // A file asked for twice counts once.
  refused_.insert(path);
  update();
}

void PictureNotice::clear() {
  refused_.clear();
  gtk_info_bar_set_revealed(bar_, FALSE);
}

void PictureNotice::update() {
  std::set<std::string> folders;
  for (const std::string& path : refused_) folders.insert(folderOf(path));
  std::string named;
  std::size_t listed = 0;
  for (const std::string& folder : folders) {
    // Three folders are named at most, in sorted order: five read as "a, b, c and 2 more".
    if (listed == 3) {
      named += " and " + std::to_string(folders.size() - listed) + " more";
      break;
    }
    named += (listed == 0 ? "" : ", ") + visibleText(folder);
    ++listed;
  }
  // The number is of files while the brackets name folders, so two pictures from one folder give
  // "2 pictures" and a single name.
  const std::size_t count = refused_.size();
  const std::string text = (count == 1 ? std::string("A picture from outside this document's folder is not shown")
                                       : std::to_string(count) + " pictures from outside this document's folder are not shown") +
                           " (" + named + ").";
  gtk_label_set_text(label_, text.c_str());
  // showLeftOut() may have hidden the button.
  gtk_widget_set_visible(allow_, TRUE);
  gtk_info_bar_set_revealed(bar_, TRUE);
}

// Leaves the refused paths as they are; the button is hidden because allowing folders would not
// help here.
void PictureNotice::showLeftOut(std::size_t count) {
  const std::string text = count == 1 ? "A picture had not arrived after a few seconds and was left out."
                                      : std::to_string(count) + " pictures had not arrived after a few seconds and were left out.";
  gtk_label_set_text(label_, text.c_str());
  gtk_widget_set_visible(allow_, FALSE);
  gtk_info_bar_set_revealed(bar_, TRUE);
}

}  // namespace wren
