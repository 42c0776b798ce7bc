/* The yardstick of the process-start benchmark: the least a program that reads a file and
   writes it out can do, in C with only the C library. */
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 1;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) fwrite(buffer, 1, n, stdout);
  fclose(file);
  return 0;
}
