// libFuzzer entry: any bytes, as the PDF WebKit printed, finish into a PDF or are refused
// with a reason; never a crash, a hang or a throw.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "pdf/PdfFinisher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  wren::pdf::FinishOptions options;
  // Marks of the seed's rectangles: links, a target and headings.
  options.marks = wren::pdf::readPageMarks(
      "L\t0a0a0b\thttps://example.com/\nI\t0a0a0c\t0a0a0d\nH\t0a0a0e\t1\tTitle\nH\t0a0a0d\t2\tResults\n");
  options.info = {"Title", "Author", "a, b", "Wrenfold Markdown", "en"};
  std::string error;
  const auto finished = wren::pdf::finishPdf(input, options, error);
  if (finished ? finished->pdf.compare(0, 5, "%PDF-") != 0 : error.empty()) {
    std::fprintf(stderr, "finished without a PDF, or refused without a reason\n");
    __builtin_trap();
  }
  return 0;
}
