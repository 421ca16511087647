// The shared library's dynamic symbol table holds the eight ZVP_ functions
// and no other defined symbol.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the result is an empty vector, which the test checks for first.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of the defined symbols in .dynsym, as `nm -D --defined-only` lists them.
std::set<std::string> DefinedDynamicSymbols(const std::vector<char>& image) {
  std::set<std::string> names;
  // A file too short for a 64-bit ELF header, or one without the ELF magic or the 64-bit class,
  // gives an empty set instead of being parsed.
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  // Each header and symbol is copied out of the char buffer with memcpy, so no struct is read at
  // an unaligned address.
  std::memcpy(&header, image.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    return names;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), image.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_DYNSYM) continue;
    // For a dynsym section, sh_link gives the index of the section that holds its string table.
    const char* strings = image.data() + sections[s.sh_link].sh_offset;
    const std::size_t count = s.sh_size / sizeof(Elf64_Sym);
    for (std::size_t i = 0; i < count; ++i) {
      Elf64_Sym sym;
      std::memcpy(&sym, image.data() + s.sh_offset + i * sizeof sym, sizeof sym);
      // Undefined symbols are skipped, since they are imports, not exports. Entries with name
      // offset 0 are skipped too, such as the null symbol at index 0.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
      names.insert(strings + sym.st_name);
    }
  }
  return names;
}

TEST(Exports, ExactlyTheEightFunctions) {
  const std::vector<char> image = ReadFile(ZVP_LIBRARY_FILE);
  ASSERT_FALSE(image.empty()) << ZVP_LIBRARY_FILE;
  const std::set<std::string> expected = {
      "ZVP_ChangeCOMTimeout", "ZVP_ChangeZVPTimeout_T1", "ZVP_CloseLink", "ZVP_Connect",
      "ZVP_InitMbox",         "ZVP_OpenLink",            "ZVP_ProcessMessage", "ZVP_ResetLink"};
  // The sets must be equal, so a missing export and an extra one both fail.
  EXPECT_EQ(DefinedDynamicSymbols(image), expected);
}

}  // namespace
