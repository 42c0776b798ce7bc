#pragma once
// The notice above the page about its pictures: those the page asked for from outside the
// document's folder, which are not shown until the user allows their folders; and those a
// PDF or print had to go without because they had not arrived in time.

#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace wren {

class PictureNotice {
 public:
  PictureNotice();
  GtkWidget* widget() const { return GTK_WIDGET(bar_); }

  // A file outside the folders was refused; the notice counts it and names its folder.
  void addRefused(const std::string& path);
  // Pictures left out of a PDF or print because they had not arrived in time.
  void showLeftOut(std::size_t count);
  // A new page: what was refused is asked for again.
  void clear();

  bool shown() const { return gtk_info_bar_get_revealed(bar_); }
  std::string text() const { return gtk_label_get_text(label_); }
  // "Show Them": the folders of the refused files.
  std::function<void(const std::vector<std::string>& folders)> onAllow;

 private:
  void update();

  GtkInfoBar* bar_;
  GtkLabel* label_;
  GtkWidget* allow_;
  std::set<std::string> refused_;
};

}  // namespace wren
