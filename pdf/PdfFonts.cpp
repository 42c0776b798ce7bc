/*
 * Merges the copies of embedded fonts, sets new text in them and cuts them down to the glyphs in
 * use. The constructor groups the composite fonts by base name and program bytes, and gathers
 * glyphs, widths and texts for each group in one Program. setText shapes a line with HarfBuzz and
 * adds its glyphs to the Program it picks. finish then points references at the first copy and
 * writes the widths, the ToUnicode map and the subset program from what was gathered. Text must
 * therefore be set before finish is called.
 */
#include "pdf/PdfFonts.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "pdf/FontTables.h"
#include "pdf/PdfResources.h"

namespace wren::pdf {

namespace {

// Sequences a font may draw with one ligature glyph that has no character of its own.
constexpr const char* kLigatures[] = {"ffi", "ffl", "ff", "fi", "fl", "fj", "ft", "st", "ct", "Th", "tt"};

QPDFObjectHandle descendant(QPDFObjectHandle type0) {
  QPDFObjectHandle fonts = type0.getKey("/DescendantFonts");
  // A composite font has exactly one descendant; anything else gives null, which the callers'
  // dictionary checks turn away.
  if (!fonts.isArray() || fonts.getArrayNItems() != 1) return QPDFObjectHandle::newNull();
  return fonts.getArrayItem(0);
}

// The embedded program of a composite font whose glyph ids are its codes, and whether it is
// TrueType (FontFile2) rather than OpenType (FontFile3).
QPDFObjectHandle fontProgram(QPDFObjectHandle type0, bool& trueType) {
  if (!type0.isDictionary() || !type0.getKey("/Subtype").isNameAndEquals("/Type0") ||
      !type0.getKey("/Encoding").isNameAndEquals("/Identity-H")) {
    return QPDFObjectHandle::newNull();
  }
  QPDFObjectHandle cid = descendant(type0);
  if (!cid.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle map = cid.getKey("/CIDToGIDMap");
  // A missing map means identity too. Any other map would make codes differ from glyph ids, and
  // the ids gathered from the pages could not be used for subsetting.
  if (!map.isNull() && !map.isNameAndEquals("/Identity")) return QPDFObjectHandle::newNull();
  QPDFObjectHandle descriptor = cid.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle file = descriptor.getKey("/FontFile2");
  trueType = file.isStream();
  if (trueType) return file;
  file = descriptor.getKey("/FontFile3");
  if (file.isStream() && file.getDict().getKey("/Subtype").isNameAndEquals("/OpenType")) return file;
  return QPDFObjectHandle::newNull();
}

std::string hexGlyph(hb_codepoint_t glyph) {
  // Six characters and the terminator fit; the mask holds the number to four digits, so glyph 36
  // gives <0024>.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "<%04X>", glyph & 0xFFFF);
  return buffer;
}

// A subset font's name starts with six capitals that differ from one subset to another.
std::string subsetName(const std::string& name, const std::set<std::uint16_t>& glyphs) {
  // The name still has its slash: in "/ABCDEF+Serif" the plus is at index 7 and the base "Serif"
  // starts at 8. Without a tag only the slash goes.
  std::string base = name.size() > 8 && name[7] == '+' ? name.substr(8) : name.substr(1);
  std::size_t hash = std::hash<std::string>{}(base);
  for (std::uint16_t glyph : glyphs) hash = hash * 31 + glyph;
  std::string tag;
  // Writes the hash as six base-26 digits, so the same base name and glyph set give the same tag
  // within a run.
  for (int i = 0; i < 6; ++i, hash /= 26) tag.push_back(static_cast<char>('A' + hash % 26));
  return "/" + tag + "+" + base;
}

}  // namespace

// One distinct font program and what is gathered from its copies. `type0` and `file` are the
// objects of the first copy found, the ones that finish rewrites. Programs live behind unique_ptr,
// so the pointers in byFont_ and the data in `bytes` stay put when the list grows or is sorted.
struct FontSet::Program {
  QPDFObjectHandle type0;
  QPDFObjectHandle file;
  bool trueType = true;
  std::string bytes;
  std::set<std::uint16_t> glyphs;
  GlyphWidths widths;
  GlyphTexts texts;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  unsigned unitsPerEm = 1000;

  ~Program() {
    // The HarfBuzz destroy functions accept null, so a Program that was not opened can be
    // destroyed as well.
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }

  void open() {
    // The blob refers to `bytes` without copying them; they must be in place before this call and
    // must not change while the blob lives.
    blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face = hb_face_create(blob, 0);
    // At least 1, since widths are divided by it.
    unitsPerEm = std::max(1u, hb_face_get_upem(face));
    font = hb_font_create(face);
    // With the scale equal to the units per em, HarfBuzz returns positions in font units.
    hb_font_set_scale(font, static_cast<int>(unitsPerEm), static_cast<int>(unitsPerEm));
  }

  // Shapes `text` with the font's own features.
  std::vector<std::pair<hb_glyph_info_t, hb_glyph_position_t>> shape(const std::string& text) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // Sets direction, script and language from the text; hb_shape needs a direction.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<std::pair<hb_glyph_info_t, hb_glyph_position_t>> glyphs;
    // The arrays belong to the buffer, so the entries are copied before it is destroyed.
    for (unsigned i = 0; i < count; ++i) glyphs.emplace_back(infos[i], positions[i]);
    hb_buffer_destroy(buffer);
    return glyphs;
  }

  bool covers(const std::string& text) const {
    const std::u16string units = utf16FromUtf8(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
      hb_codepoint_t code = units[i];
      if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size()) {
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
      }
      hb_codepoint_t glyph = 0;
      if (!hb_font_get_nominal_glyph(font, code, &glyph)) return false;
    }
    return true;
  }

  double advance(hb_codepoint_t glyph) const {
    // Converts font units to the thousandths of an em that /W uses: 1024 units in a font of 2048
    // per em give 500.
    return hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / unitsPerEm;
  }

  // Ligature glyphs the pages show, read as their letters.
  void spellLigatureGlyphs() {
    for (auto& [id, text] : texts) text = spellLigatures(text);
    for (const char* letters : kLigatures) {
      const auto shaped = shape(letters);
      // More than one glyph means that the font does not join these letters.
      if (shaped.size() != 1) continue;
      const auto glyph = static_cast<std::uint16_t>(shaped[0].first.codepoint);
      // Checked before texts[glyph], which would otherwise create an entry for a glyph that is not
      // shown.
      if (glyphs.count(glyph) == 0) continue;
      std::u16string& text = texts[glyph];
      // A missing text or a single character, such as a private-use one, gives way to the letters;
      // a longer text is taken to be spelled out already.
      if (text.size() <= 1) text = utf16FromUtf8(letters);
    }
  }

  // The subset program, or nothing when the subsetter refuses this one.
  std::optional<std::string> subset() const {
    // A program HarfBuzz cannot read has no glyphs to it; the subsetter would make it empty.
    if (hb_face_get_glyph_count(face) == 0) return std::nullopt;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) return std::nullopt;
    // The set belongs to the input and goes with it; adding to it is enough.
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    for (std::uint16_t glyph : glyphs) hb_set_add(keep, glyph);
    // Keeping the glyph ids is what lets the page contents stand, since their codes are glyph ids.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // A PDF places every glyph itself: the layout tables serve no purpose in it.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "kern", "morx", "BASE", "JSTF", "MATH", "DSIG"}) {
      hb_set_add(drop, hb_tag_from_string(tag, 4));
    }
    hb_face_t* result = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    if (result == nullptr) return std::nullopt;
    hb_blob_t* blob = hb_face_reference_blob(result);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::optional<std::string> bytes;
    // A result no smaller than the original is dropped and counts as a refusal. The local `bytes`
    // hides the member here, hence `this->`.
    if (data != nullptr && length > 0 && length < this->bytes.size()) bytes.emplace(data, length);
    hb_blob_destroy(blob);
    hb_face_destroy(result);
    return bytes;
  }
};

FontSet::FontSet(QPDF& pdf, const GlyphUse& used) : pdf_(pdf) {
  std::map<std::string, Program*> byContent;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    bool trueType = true;
    QPDFObjectHandle file = fontProgram(object, trueType);
    if (!file.isStream()) continue;
    std::string key = object.getKey("/BaseFont").isName() ? object.getKey("/BaseFont").getName() : "";
    std::string bytes;
    try {
      // Compares programs decoded, so that two copies compressed differently still count as one.
      std::shared_ptr<Buffer> data = file.getStreamData(qpdf_dl_generalized);
      bytes.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } catch (const std::exception&) {
      continue;  // a program that cannot be read stays as it is
    }
    if (bytes.empty()) continue;
    // The subset tag WebKit gives does not tell programs apart: the program does.
    if (key.size() > 8 && key[7] == '+') key.erase(1, 7);
    key += '\n';
    // The key holds the whole program, not a hash of it, so only truly equal programs are merged.
    key += bytes;
    // A reference to the map's slot: null for a program met for the first time, and filled in
    // below.
    Program*& program = byContent[key];
    if (program == nullptr) {
      programs_.push_back(std::make_unique<Program>());
      program = programs_.back().get();
      program->type0 = object;
      program->file = file;
      program->trueType = trueType;
      // Moved only after the key has taken its copy, and before open(), which points HarfBuzz at
      // these bytes.
      program->bytes = std::move(bytes);
      program->open();
    }
    byFont_[object.getObjGen()] = program;
    GlyphTexts texts;
    QPDFObjectHandle toUnicode = object.getKey("/ToUnicode");
    if (toUnicode.isStream()) {
      try {
        std::shared_ptr<Buffer> cmap = toUnicode.getStreamData(qpdf_dl_generalized);
        readToUnicode({reinterpret_cast<const char*>(cmap->getBuffer()), cmap->getSize()}, texts);
      } catch (const std::exception&) {
        // The font's text is then what the glyphs of the program say.
      }
    }
    // Shown are the glyphs named in this copy's ToUnicode map together with those the page scan
    // found for this font object.
    std::set<std::uint16_t> shown;
    for (const auto& [id, text] : texts) shown.insert(id);
    if (auto found = used.find(object.getObjGen()); found != used.end()) shown.insert(found->second.begin(), found->second.end());
    // WebKit's /W gives any width to glyphs it did not use (runs of one width span them):
    // only those of glyphs this copy shows count.
    GlyphWidths given;
    readWidths(descendant(object).getKey("/W"), given);
    for (std::uint16_t glyph : shown) {
      program->glyphs.insert(glyph);
      // insert does not replace, so the first nonzero width found among the copies holds.
      if (auto width = given.find(glyph); width != given.end() && width->second != 0) program->widths.insert(*width);
    }
    // merge keeps the texts already known and adds those for new glyphs.
    program->texts.merge(texts);
  }
  // setText takes the first program that covers its text, so this order makes it prefer the most
  // used font; ties keep the order in which they were found.
  std::stable_sort(programs_.begin(), programs_.end(),
                   [](const auto& a, const auto& b) { return a->glyphs.size() > b->glyphs.size(); });
}

FontSet::~FontSet() = default;

std::optional<SetText> FontSet::setText(const std::string& text) {
  for (const auto& program : programs_) {
    if (!program->covers(text)) continue;
    // Refers to the first copy's font object, the one that remains after finish redirects the
    // others.
    SetText set{program->type0, "[", 0};
    const auto shaped = program->shape(text);
    for (std::size_t i = 0; i < shaped.size(); ++i) {
      const auto& [info, position] = shaped[i];
      const auto glyph = static_cast<std::uint16_t>(info.codepoint);
      program->glyphs.insert(glyph);
      // A zero may only be WebKit's filler for a glyph it did not use.
      double& width = program->widths[glyph];
      if (width == 0) width = program->advance(glyph);
      if (program->texts.count(glyph) == 0) {
        // Clusters are byte offsets into the UTF-8 text, so a glyph stands for the bytes up to the
        // next glyph's cluster. A ligature at 0 followed by a glyph at 2 gets the first two
        // letters; a glyph sharing its cluster with the next gets no text.
        const std::size_t end = i + 1 < shaped.size() ? shaped[i + 1].first.cluster : text.size();
        if (end > info.cluster) program->texts[glyph] = utf16FromUtf8(text.substr(info.cluster, end - info.cluster));
      }
      const double advance = position.x_advance * 1000.0 / program->unitsPerEm;
      set.show += hexGlyph(glyph);
      // A viewer advances by the /W width, and a TJ number moves back by that many thousandths.
      // With a width of 500 and a shaped advance of 480, the 20 written here restores the kerning.
      if (std::abs(advance - width) >= 0.5) set.show += std::to_string(std::lround(width - advance));
      set.width += advance / 1000;
    }
    set.show += "]";
    return set;
  }
  return std::nullopt;
}

int FontSet::finish() {
  // Every reference to a second copy of a program now goes to the first.
  std::map<QPDFObjGen, QPDFObjectHandle> firstOf;
  for (const auto& [font, program] : byFont_) {
    // The first copies themselves stay out of the map, so nothing is redirected to itself.
    if (font != program->type0.getObjGen()) firstOf[font] = program->type0;
  }
  redirectResources(pdf_.getAllObjects(), "/Font", firstOf);
  int keptWhole = 0;
  for (const auto& program : programs_) {
    // Has to come before the texts are copied below, or ToUnicode would miss the letters.
    program->spellLigatureGlyphs();
    GlyphWidths widths;
    GlyphTexts texts;
    for (std::uint16_t glyph : program->glyphs) {
      auto w = program->widths.find(glyph);
      // A glyph that no copy gave a nonzero width for takes the program's own advance.
      widths[glyph] = w != program->widths.end() ? w->second : program->advance(glyph);
      if (auto t = program->texts.find(glyph); t != program->texts.end()) texts.insert(*t);
    }
    QPDFObjectHandle cid = descendant(program->type0);
    cid.replaceKey("/W", widthsArray(widths));
    program->type0.replaceKey("/ToUnicode", pdf_.newStream(toUnicodeCMap(texts)));
    std::optional<std::string> subset = program->subset();
    // The new widths and ToUnicode are already in place and hold for the whole program too; only
    // the program and the font names stay as they were.
    if (!subset) {
      ++keptWhole;
      continue;
    }
    const auto length = static_cast<long long>(subset->size());
    // Null filter and parameters mark the data as uncompressed; the writer compresses it later.
    program->file.replaceStreamData(*subset, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    // /Length1 is the uncompressed length of a TrueType program and must follow the new data.
    if (program->trueType) program->file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(length));
    QPDFObjectHandle baseFont = program->type0.getKey("/BaseFont");
    if (baseFont.isName()) {
      // The composite font, its descendant and the descriptor must carry the same name, so all
      // three get the new one.
      QPDFObjectHandle renamed = QPDFObjectHandle::newName(subsetName(baseFont.getName(), program->glyphs));
      program->type0.replaceKey("/BaseFont", renamed);
      cid.replaceKey("/BaseFont", renamed);
      QPDFObjectHandle descriptor = cid.getKey("/FontDescriptor");
      if (descriptor.isDictionary()) descriptor.replaceKey("/FontName", renamed);
    }
  }
  return keptWhole;
}

}  // namespace wren::pdf
