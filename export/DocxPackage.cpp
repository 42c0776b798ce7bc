/*
 * Renders a parsed Markdown document into the bytes of a Word package. The body is built first,
 * because rendering it collects pictures and relationships in member lists; the parts that print
 * those lists are written afterwards. The lists are not cleared here, so one builder serves one
 * document.
 */
#include <cmath>

#include "export/DocxBuilder.h"
#include "export/DocxParts.h"

namespace wren {

DocxBuilder::DocxBuilder(WordExport::Options options, RemoteImageMap remoteImages)
    : options_(std::move(options)), remoteImages_(std::move(remoteImages)) {}

std::int64_t DocxBuilder::pageWidthTwips() const {
  return static_cast<std::int64_t>(std::trunc(options_.paperSize.width * 20));
}

Bytes DocxBuilder::buildPackage(const md::Markdown& document) {
  // Footnote bodies are stored by number before the blocks are rendered, so they are available
  // while the body is built.
  for (const md::Footnote& note : document.footnotes()) footnoteBodies_[note.number] = note.blocks;

  std::string documentPart = docx::documentStart();
  documentPart.reserve(document.blocks().size() * 256 + 1024);
  if (const md::FrontMatter* front = document.frontMatter()) appendFrontMatter(*front, documentPart);
  for (const md::Block& block : document.blocks()) appendBlock(block, 0, 0, documentPart);
  documentPart += docx::sectionProperties(pageWidthTwips(),
                                          static_cast<std::int64_t>(std::trunc(options_.paperSize.height * 20)));
  documentPart += docx::kDocumentEnd;

  const std::string timestamp = docx::utcTimestampNow();
  ZipWriter zip;
  zip.add("[Content_Types].xml", docx::contentTypesXML(), true);
  zip.add("_rels/.rels", docx::packageRelationshipsXML(), true);
  zip.add("docProps/core.xml", docx::coreXML(options_.title, timestamp), true);
  zip.add("docProps/app.xml", docx::appXML(), true);
  zip.add("word/document.xml", documentPart, true);
  // Relationship ids are resolved per part, so the same collected list goes to the document and to
  // the footnotes, where a link or picture may also be used.
  zip.add("word/_rels/document.xml.rels", docx::relationshipsXML(relationships_, true), true);
  zip.add("word/styles.xml", docx::stylesXML(), true);
  zip.add("word/numbering.xml", docx::numberingXML(numInstances_), true);
  zip.add("word/settings.xml", docx::settingsXML(), true);
  zip.add("word/footnotes.xml", docx::footnotesXML(footnoteXML_), true);
  zip.add("word/_rels/footnotes.xml.rels", docx::relationshipsXML(relationships_, false), true);
  for (const MediaFile& file : media_) zip.add("word/media/" + file.name, file.data, false);
  return zip.finish();
}

}  // namespace wren
