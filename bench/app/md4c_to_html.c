/* A peer of the whole-process benchmark: md4c's HTML renderer (Debian libmd4c-html0) as a
   command that reads a file into memory and writes its HTML to standard output, with the
   same extensions as ours: tables, strikethrough, task lists and autolinks. The package
   ships no header, so the one function used is declared here from its documentation. */
#include <stdio.h>
#include <stdlib.h>

int md_html(const char* input, unsigned size, void (*output)(const char*, unsigned, void*), void* userdata,
            unsigned parserFlags, unsigned rendererFlags);

enum {
  kPermissiveUrlAutolinks = 0x0004,
  kPermissiveEmailAutolinks = 0x0008,
  kTables = 0x0100,
  kStrikethrough = 0x0200,
  kPermissiveWwwAutolinks = 0x0400,
  kTaskLists = 0x0800,
};

static void writeOut(const char* text, unsigned size, void* file) { fwrite(text, 1, size, (FILE*)file); }

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL || fseek(file, 0, SEEK_END) != 0) return 1;
  const long size = ftell(file);
  if (size < 0 || fseek(file, 0, SEEK_SET) != 0) return 1;
  char* text = malloc((size_t)size + 1);
  if (text == NULL || fread(text, 1, (size_t)size, file) != (size_t)size) return 1;
  fclose(file);
  const unsigned flags = kTables | kStrikethrough | kTaskLists | kPermissiveUrlAutolinks |
                         kPermissiveEmailAutolinks | kPermissiveWwwAutolinks;
  const int failed = md_html(text, (unsigned)size, writeOut, stdout, flags, 0);
  free(text);
  return failed != 0;
}
