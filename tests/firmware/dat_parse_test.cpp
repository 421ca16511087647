// Parsing of DAT descriptor files, both versions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "firmware/file_results.h"
#include "firmware/firmware_descriptor.h"
#include "temp_dir.h"

namespace {

using firmware::FirmwareDescriptor;
using firmware::kFileFailed;
using firmware::kFileOk;
using firmware_test::TempDir;

// One parse case holds the file text, the expected result code and an optional check of the parsed
// fields, which is skipped when null. Its name becomes the test name through PrintTo and each
// suite's name generator.
struct DatCase {
  const char* name;
  std::string text;
  int32_t result;
  std::function<void(const FirmwareDescriptor&)> expect;
};

std::string EmfName(const FirmwareDescriptor& d, int32_t index) {
  const firmware::EmfFile* emf = d.EmfAt(index);
  return emf != nullptr ? emf->FileName : "<none>";
}

// Minimal valid version-2 body, to which a case adds its own lines.
const std::string kV2 = "VERSION=2\nTarget=CPU1\nBuildID=B1\nNumEmfs=1\nEMF1=a.emf\n";

void PrintTo(const DatCase& c, std::ostream* os) { *os << c.name; }

class DatParseTest : public ::testing::TestWithParam<DatCase> {};

TEST_P(DatParseTest, ParsesAsStated) {
  const DatCase& c = GetParam();
  TempDir dir;
  std::string path = dir.Write("firmware.dat", c.text);
  FirmwareDescriptor d;
  int32_t result = d.Parse(path);
  EXPECT_EQ(result, c.result);
  // The descriptor counts as valid exactly when the parse succeeded, and it keeps the DAT path
  // only then; a failed parse leaves DATPath empty.
  EXPECT_EQ(d.IsValid, c.result == kFileOk);
  EXPECT_EQ(d.DATPath, c.result == kFileOk ? path : "");
  if (c.expect) c.expect(d);
}

// The first line decides the version. The keyword matches in any case, and the number may follow
// "=", a space or other text, so "VERSION-v1" reads as version 1. A leading space, a missing
// digit, an empty file, a number too large to read and version 3 all fail.
INSTANTIATE_TEST_SUITE_P(
    VersionLine, DatParseTest,
    ::testing::Values(
        DatCase{"LowerCaseWithEqualsSign", "version=2\nTarget=T\nBuildID=B\nNumEmfs=1\nEMF1=x\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.NumEmfs, 1); }},
        DatCase{"LeadingSpaceRejected", " VERSION=2\nNumEmfs=1\nEMF1=x\n", kFileFailed, nullptr},
        DatCase{"NoDigitRejected", "VERSION\nNumEmfs=1\nEMF1=x\n", kFileFailed, nullptr},
        DatCase{"EmptyFileRejected", "", kFileFailed, nullptr},
        DatCase{"VersionThreeIgnoresEverything", "VERSION 3\nNumEmfs=1\nEMF1=x\nTarget=T\n", kFileFailed,
                [](const FirmwareDescriptor& d) {
                  // A version-3 file fails before any later line is applied, so the count and the
                  // target keep their reset values.
                  EXPECT_EQ(d.NumEmfs, 0);
                  EXPECT_EQ(d.Target, "");
                }},
        DatCase{"VersionDigitsAfterText", "VERSION-v1\nNO\nNO\nT\nB\nf.emf\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(EmfName(d, 0), "f.emf"); }},
        DatCase{"HugeVersionNumberRejected", "VERSION 99999999999999999999\nNumEmfs=1\nEMF1=x\n", kFileFailed,
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Version1, DatParseTest,
    ::testing::Values(
        DatCase{"AllLines", "VERSION 1\nyes\nYES\nCPU 9\nBUILD-7\none.emf\ntwo.emf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A lower-case "yes" is enough on the second line. The next case shows that a
                  // trailing space turns it false, so this line must match as a whole.
                  EXPECT_TRUE(d.ClearUserLogic);
                  EXPECT_TRUE(d.CanChangeBaud);
                  // The third line says YES with no number, and MaxBaud comes out as 38400, not
                  // the reset value 19200.
                  EXPECT_EQ(d.MaxBaud, 38400);
                  EXPECT_EQ(d.Target, "CPU 9");
                  EXPECT_EQ(d.BuildID, "BUILD-7");
                  EXPECT_EQ(d.NumEmfs, 2);
                  EXPECT_EQ(EmfName(d, 0), "one.emf");
                  EXPECT_EQ(EmfName(d, 1), "two.emf");
                  // The target "CPU 9" contains neither module token that the later cases look
                  // for, so both flags stay false.
                  EXPECT_FALSE(d.ConnectBaudFixed);
                  EXPECT_FALSE(d.SkipPreparation);
                }},
        DatCase{"ClearUserLogicNeedsWholeLine", "VERSION 1\nYES \nNO\nT\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_FALSE(d.ClearUserLogic); }},
        DatCase{"NoThenNumber", "VERSION 1\nNO\nNO 9600\nT\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A line starting with NO gives false, and a number later on the same line still
                  // sets MaxBaud.
                  EXPECT_FALSE(d.CanChangeBaud);
                  EXPECT_EQ(d.MaxBaud, 9600);
                }},
        DatCase{"YesPrefixWithNumber", "VERSION 1\nNO\nyessir 57600bps\nT\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The third line only needs to begin with yes, in any case, and the number is
                  // read from inside "57600bps".
                  EXPECT_TRUE(d.CanChangeBaud);
                  EXPECT_EQ(d.MaxBaud, 57600);
                }},
        DatCase{"FixedBaudModule", "VERSION 1\nNO\nNO\nrack 7KLRN626 7WTZ584A\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The token 7KLRN626 on the target line fixes the connect baud at 9600. Having
                  // 7WTZ584A on the same line does not set SkipPreparation here.
                  EXPECT_EQ(d.ConnectBaud, 9600);
                  EXPECT_TRUE(d.ConnectBaudFixed);
                  EXPECT_FALSE(d.SkipPreparation);
                }},
        DatCase{"NoPreparationModule", "VERSION 1\nNO\nNO\nmod 7WTZ584A\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // 7WTZ584A on its own sets SkipPreparation and leaves the connect baud at its
                  // reset value, not fixed.
                  EXPECT_TRUE(d.SkipPreparation);
                  EXPECT_EQ(d.ConnectBaud, 19200);
                  EXPECT_FALSE(d.ConnectBaudFixed);
                }},
        DatCase{"ModuleNamesAreCaseSensitive", "VERSION 1\nNO\nNO\n7wtz584a 7klrn626\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The same tokens written in lower case match neither module.
                  EXPECT_FALSE(d.SkipPreparation);
                  EXPECT_FALSE(d.ConnectBaudFixed);
                }},
        DatCase{"EmptyLineIsAnEntry", "VERSION 1\nNO\nNO\nT\nB\na.emf\n\nc.emf\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The empty line between the two names is an entry of its own. That gives three
                  // entries, with an empty name at index 1.
                  EXPECT_EQ(d.NumEmfs, 3);
                  EXPECT_EQ(EmfName(d, 1), "");
                }},
        DatCase{"NoFileNamesRejected", "VERSION 1\nNO\nNO\nT\nB\n", kFileFailed,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.BuildID, "B"); }},
        DatCase{"NameKeepsSpacesAndSemicolons", "VERSION 1\nNO\nNO\nT\nB\n my file;1.emf \n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(EmfName(d, 0), " my file;1.emf "); }},
        DatCase{"CrLfLineEnds", "VERSION 1\r\nYES\r\nYES\r\nT\r\nB\r\nf.emf\r\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The CR before each LF is dropped from every line, the version line and file
                  // names included.
                  EXPECT_TRUE(d.ClearUserLogic);
                  EXPECT_EQ(d.Target, "T");
                  EXPECT_EQ(d.BuildID, "B");
                  EXPECT_EQ(EmfName(d, 0), "f.emf");
                }},
        DatCase{"LoneCarriageReturnKept", "VERSION 1\nNO\nNO\nT\rX\nB\nf\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.Target, "T\rX"); }},
        DatCase{"NulEndsTheLine", std::string("VERSION 1\nNO\nNO\nTA\0RGET\nB\nf\n", 28), kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.Target, "TA"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 2 reads KEY=VALUE lines in any order, with keys matched in any case, and skips unknown
// keys without failing. For CompletionMsg, a quoted value keeps everything between the first quote
// and the last one, inner quotes included. An unquoted value keeps everything before a semicolon,
// trailing spaces included. A lone quote gives an empty message.
INSTANTIATE_TEST_SUITE_P(
    Version2, DatParseTest,
    ::testing::Values(
        DatCase{"Minimal", kV2, kFileOk,
                [](const FirmwareDescriptor& d) {
                  EXPECT_EQ(d.Target, "CPU1");
                  EXPECT_EQ(d.BuildID, "B1");
                  EXPECT_EQ(d.NumEmfs, 1);
                  EXPECT_EQ(EmfName(d, 0), "a.emf");
                  // With no UseRetControlInfo line, the flag keeps its reset value of true.
                  EXPECT_TRUE(d.UseRetControlInfo);
                }},
        DatCase{"EveryKeyCaseInsensitive",
                kV2 + "clearuserlogic=yes\nCANCHANGEBAUD=Yes\nCksumVerTimeout=90\nFlashEraseTimeout=120\n"
                      "EZOMFTimeout=30\nMaxBaud=115200\nIndirectUpgrade=YES\nUseRetControlInfo=NO\n"
                      "MaxRacks=4\nMaxSlots=12\n",
                kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The keys are written in mixed case, and yes, Yes and YES all count as true,
                  // while NO turns UseRetControlInfo off.
                  EXPECT_TRUE(d.ClearUserLogic);
                  EXPECT_TRUE(d.CanChangeBaud);
                  EXPECT_EQ(d.CksumVerTimeout, 90);
                  EXPECT_EQ(d.FlashEraseTimeout, 120);
                  EXPECT_EQ(d.EZOMFTimeout, 30);
                  EXPECT_EQ(d.MaxBaud, 115200);
                  EXPECT_TRUE(d.IndirectUpgrade);
                  EXPECT_FALSE(d.UseRetControlInfo);
                  EXPECT_EQ(d.MaxRacks, 4);
                  EXPECT_EQ(d.MaxSlots, 12);
                }},
        DatCase{"CommentsBlankLinesAndSpaces",
                "VERSION=2\n\n; comment\n   ;indented comment\n \t \n  Target \t=\t T2 ; trailing\n"
                "BuildID = B2;x\nNumEmfs=1\nEMF1=f.emf;c\n",
                kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A semicolon starts a comment anywhere on a line. Comment lines and blank or
                  // whitespace-only lines are skipped, and spaces and tabs around the key, the "="
                  // and the value are trimmed.
                  EXPECT_EQ(d.Target, "T2");
                  EXPECT_EQ(d.BuildID, "B2");
                  EXPECT_EQ(EmfName(d, 0), "f.emf");
                }},
        DatCase{"LinesWithoutValueIgnored",
                kV2 + "Target\nTarget;x\nTarget x\nTarget=\nTarget= ;c\nTarget=\x01X\nMax_Baud=9600\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // None of the extra lines applies. They have no "=", an empty value, a value
                  // that is only a comment, a value starting with a control byte, or the unknown
                  // key Max_Baud. So Target and MaxBaud keep their earlier values.
                  EXPECT_EQ(d.Target, "CPU1");
                  EXPECT_EQ(d.MaxBaud, 19200);
                }},
        DatCase{"ValueStopsAtControlOrHighByte", kV2 + "Target=AB\x01" "CD\nBuildID=X\xE9Y\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The literal is split after \x01 so that CD is not read as more hex digits. The
                  // value ends at the control byte, and likewise at 0xE9, a byte above 0x7F.
                  EXPECT_EQ(d.Target, "AB");
                  EXPECT_EQ(d.BuildID, "X");
                }},
        DatCase{"LaterLineOverrides", kV2 + "MaxBaud=9600\nMaxBaud=38400\nTarget=NEW\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A repeated key replaces the earlier value, in file order.
                  EXPECT_EQ(d.MaxBaud, 38400);
                  EXPECT_EQ(d.Target, "NEW");
                }},
        DatCase{"NumbersReadLikePercentD", kV2 + "MaxRacks=-3\nMaxSlots=+7x\nCksumVerTimeout=abc\nEZOMFTimeout=99999999999\n",
                kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A leading sign is read and trailing text is ignored. A value with no digits
                  // leaves the reset 60 in place, and a value beyond the int32 range clamps to
                  // INT32_MAX.
                  EXPECT_EQ(d.MaxRacks, -3);
                  EXPECT_EQ(d.MaxSlots, 7);
                  EXPECT_EQ(d.CksumVerTimeout, 60);
                  EXPECT_EQ(d.EZOMFTimeout, INT32_MAX);
                }},
        DatCase{"ConnectBaudZero", kV2 + "ConnectBaud=0\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // Zero puts the connect baud back to 19200 and does not set the fixed flag.
                  EXPECT_EQ(d.ConnectBaud, 19200);
                  EXPECT_FALSE(d.ConnectBaudFixed);
                }},
        DatCase{"ConnectBaudNumber", kV2 + "ConnectBaud=9600\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A nonzero number is used as given and marks the baud as fixed.
                  EXPECT_EQ(d.ConnectBaud, 9600);
                  EXPECT_TRUE(d.ConnectBaudFixed);
                }},
        DatCase{"ConnectBaudNotANumber", kV2 + "ConnectBaud=fast\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // A value with no number leaves 19200 in place but still marks the baud as
                  // fixed, unlike an explicit zero.
                  EXPECT_EQ(d.ConnectBaud, 19200);
                  EXPECT_TRUE(d.ConnectBaudFixed);
                }},
        DatCase{"ConnectBaudZeroKeepsEarlierFixed", kV2 + "ConnectBaud=4800\nConnectBaud=0\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // Zero after 4800 resets the baud to 19200 yet leaves the fixed flag that the
                  // earlier line set.
                  EXPECT_EQ(d.ConnectBaud, 19200);
                  EXPECT_TRUE(d.ConnectBaudFixed);
                }},
        DatCase{"CompletionMsgQuoted", kV2 + "CompletionMsg = \"Power cycle the rack.\"  ; note\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.CompletionMsg, "Power cycle the rack."); }},
        DatCase{"CompletionMsgPlainKeepsTrailingSpaces", kV2 + "CompletionMsg=Done, restart.  ;c\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.CompletionMsg, "Done, restart.  "); }},
        DatCase{"CompletionMsgCutBeforeLastQuote", kV2 + "CompletionMsg=\"say \"hi\" now\" end\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.CompletionMsg, "say \"hi\" now"); }},
        DatCase{"CompletionMsgOnlyQuote", kV2 + "CompletionMsg=\"\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.CompletionMsg, ""); }},
        DatCase{"CrLfLineEnds", "VERSION=2\r\nTarget=T\r\nBuildID=B\r\nNumEmfs=1\r\nEMF1=a.emf\r\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // The CR of each CR LF pair is dropped in version 2 as well, the version line
                  // included.
                  EXPECT_EQ(d.Target, "T");
                  EXPECT_EQ(EmfName(d, 0), "a.emf");
                }},
        DatCase{"UnknownKeysIgnored", kV2 + "Colour=red\nEMFDir=x\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.EmfFiles.size(), 1u); }}),
    [](const auto& info) { return std::string(info.param.name); });

// EMF entries are numbered from 1 in the file, while EmfAt counts from 0. An entry numbered above
// the current count sets NumEmfs to zero, which fails the parse unless a later NumEmfs line sets
// the count again. A count of zero or below fails, but is kept as read.
INSTANTIATE_TEST_SUITE_P(
    EmfEntries, DatParseTest,
    ::testing::Values(
        DatCase{"EntryBeyondCountRejects", "VERSION=2\nNumEmfs=2\nEMF1=a\nEMF3=c\n", kFileFailed,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.NumEmfs, 0); }},
        DatCase{"LaterCountRestores", "VERSION=2\nNumEmfs=2\nEMF1=a\nEMF3=c\nNumEmfs=2\nEMF2=b\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // Once NumEmfs=2 is read again, "a" at index 0 is still there and EMF2 fills
                  // index 1.
                  EXPECT_EQ(d.NumEmfs, 2);
                  EXPECT_EQ(EmfName(d, 0), "a");
                  EXPECT_EQ(EmfName(d, 1), "b");
                }},
        DatCase{"EntryBeforeCountIgnored", "VERSION=2\nEMF1=a\nNumEmfs=1\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // EMF1 came before any count, so it was dropped, yet a count with an unfilled
                  // entry still parses.
                  EXPECT_EQ(d.NumEmfs, 1);
                  EXPECT_EQ(d.EmfAt(0), nullptr);
                }},
        DatCase{"EntryReplacesEarlier", "VERSION=2\nNumEmfs=1\nemf1=a\nEmf01=b\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // emf1 and Emf01 name the same entry, since key case is ignored and leading
                  // zeros do not change the number, so "b" replaces "a".
                  EXPECT_EQ(EmfName(d, 0), "b");
                  EXPECT_EQ(d.EmfFiles.size(), 1u);
                }},
        DatCase{"EntryNumberMissingOrBelowOne", "VERSION=2\nNumEmfs=1\nEMF=a\nEMF0=b\nEMFx=c\n", kFileOk,
                [](const FirmwareDescriptor& d) { EXPECT_TRUE(d.EmfFiles.empty()); }},
        DatCase{"GapAccepted", "VERSION=2\nNumEmfs=3\nEMF1=a\nEMF3=c\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // Entries 1 and 3 of 3 are accepted, with nothing at index 1.
                  EXPECT_EQ(d.NumEmfs, 3);
                  EXPECT_EQ(d.EmfAt(1), nullptr);
                }},
        DatCase{"HugeEntryNumberCostsNothing", "VERSION=2\nNumEmfs=2147483647\nEMF2147483647=z\n", kFileOk,
                [](const FirmwareDescriptor& d) {
                  // Only entries that appear are stored, so number 2147483647 lands at index
                  // 2147483646 and the list holds a single element.
                  EXPECT_EQ(EmfName(d, 2147483646), "z");
                  EXPECT_EQ(d.EmfFiles.size(), 1u);
                }},
        DatCase{"NegativeCountRejected", "VERSION=2\nNumEmfs=-2\nEMF1=a\n", kFileFailed,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.NumEmfs, -2); }},
        DatCase{"ZeroCountRejected", "VERSION=2\nTarget=T\nNumEmfs=0\n", kFileFailed,
                [](const FirmwareDescriptor& d) { EXPECT_EQ(d.Target, "T"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of more than 127 characters is read in pieces of 127; the line end
// counts as a character of the piece that reaches it.
TEST(DatLineSplit, LongLineContinuesAsNextLine) {
  TempDir dir;
  std::string longName(127, 'n');
  std::string rest = "tail.emf";
  FirmwareDescriptor d;
  // The 127 n's fill the first piece, and tail.emf with its line end forms the second, so one long
  // name becomes two entries.
  ASSERT_EQ(d.Parse(dir.Write("v1.dat", "VERSION 1\nNO\nNO\nT\nB\n" + longName + rest + "\n")), kFileOk);
  EXPECT_EQ(d.NumEmfs, 2);
  EXPECT_EQ(EmfName(d, 0), longName);
  EXPECT_EQ(EmfName(d, 1), rest);

  // Exactly 127 characters: the line end is read alone as an empty line.
  ASSERT_EQ(d.Parse(dir.Write("v1b.dat", "VERSION 1\nNO\nNO\nT\nB\n" + longName + "\n")), kFileOk);
  // The line end would be the 128th character, so it starts a piece of its own and adds an empty
  // second entry.
  EXPECT_EQ(d.NumEmfs, 2);
  EXPECT_EQ(EmfName(d, 1), "");

  // In version 2 the rest becomes a line of its own: here a key line.
  std::string padded = "Target=" + std::string(120, 'T');
  // "Target=" is 7 characters, so 120 T's make a piece of exactly 127, and MaxBaud=9600 is read as
  // the next line.
  ASSERT_EQ(padded.size(), 127u);
  ASSERT_EQ(d.Parse(dir.Write("v2.dat", "VERSION=2\n" + padded + "MaxBaud=9600\nNumEmfs=1\nEMF1=a\n")), kFileOk);
  EXPECT_EQ(d.Target, std::string(120, 'T'));
  EXPECT_EQ(d.MaxBaud, 9600);

  // A CR LF pair split across the limit is still one line end.
  std::string crlf = "VERSION 1\r\nNO\r\nNO\r\nT\r\nB\r\n" + std::string(126, 'm') + "\r\nlast\r\n";
  // The 126 m's and the CR fill the piece. The LF that opens the next piece joins that CR, so no
  // empty entry appears between the two names.
  ASSERT_EQ(d.Parse(dir.Write("crlf.dat", crlf)), kFileOk);
  EXPECT_EQ(d.NumEmfs, 2);
  EXPECT_EQ(EmfName(d, 0), std::string(126, 'm'));
  EXPECT_EQ(EmfName(d, 1), "last");
}

// At most 4096 lines (as read, in pieces of 127 characters) make a
// descriptor; a longer file is refused without reading it all.
TEST(DatParse, LineCountIsBounded) {
  TempDir dir;
  FirmwareDescriptor d;
  const std::string v1Head = "VERSION 1\nNO\nNO\nT\nB\n";
  // Builds count copies of line, each ending with its own line end.
  auto lines = [](int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\n";
    return text;
  };
  // Version 1: lines 6 to 4096 are 4091 EMF entries.
  ASSERT_EQ(d.Parse(dir.Write("full.dat", v1Head + lines(4091, "x.emf"))), kFileOk);
  // Five header lines plus 4091 names make exactly 4096 lines.
  EXPECT_EQ(d.NumEmfs, 4091);
  // One more name makes 4097 lines, one past the bound.
  EXPECT_EQ(d.Parse(dir.Write("over.dat", v1Head + lines(4092, "x.emf"))), kFileFailed);
  EXPECT_FALSE(d.IsValid);
  EXPECT_EQ(d.NumEmfs, 4091);  // what the lines read had set, and no more

  // A file of millions of short lines: refused, its entries never made.
  EXPECT_EQ(d.Parse(dir.Write("huge.dat", v1Head + std::string(5'000'000, '\n'))), kFileFailed);
  // In version 1 each empty line would be an entry, so at most the 4091 lines within the bound can
  // have made entries.
  EXPECT_LE(d.EmfFiles.size(), 4091u);

  // Version 2: comment lines count as well.
  ASSERT_EQ(d.Parse(dir.Write("v2full.dat", kV2 + lines(4096 - 5, "; note"))), kFileOk);
  // kV2 is five lines, so 4092 comment lines make 4097 and fail, while 4091 just fit.
  EXPECT_EQ(d.Parse(dir.Write("v2over.dat", kV2 + lines(4096 - 4, "; note"))), kFileFailed);
  // One endless line is read in pieces, which count as lines.
  EXPECT_EQ(d.Parse(dir.Write("oneline.dat", kV2 + "; " + std::string(4096 * 127, 'c') + "\n")), kFileFailed);
}

TEST(DatParse, EveryParseStartsFromReset) {
  TempDir dir;
  FirmwareDescriptor d;
  ASSERT_EQ(d.Parse(dir.Write("full.dat", kV2 + "MaxBaud=57600\nCompletionMsg=x\nUseRetControlInfo=NO\n"
                                                "IndirectUpgrade=YES\nConnectBaud=4800\n")),
            kFileOk);
  // These fields are changed by hand so that the checks below cover them as well as the fields the
  // file set.
  d.NewlyLoaded = false;
  d.EmfsValid = true;
  d.TotalRecords = 5;
  d.EMFDir = "/somewhere";

  // This text fails to parse, and every field below must then hold its reset value, whatever the
  // earlier parse or the hand edits left.
  EXPECT_EQ(d.Parse(dir.Write("bad.dat", "not a dat file\n")), kFileFailed);
  EXPECT_FALSE(d.IsValid);
  EXPECT_FALSE(d.EmfsValid);
  EXPECT_TRUE(d.NewlyLoaded);
  EXPECT_TRUE(d.EmfFiles.empty());
  EXPECT_EQ(d.DATPath, "");
  EXPECT_EQ(d.EMFDir, "");
  EXPECT_EQ(d.Target, "");
  EXPECT_EQ(d.BuildID, "");
  EXPECT_EQ(d.NumEmfs, 0);
  EXPECT_EQ(d.CompletionMsg, "");
  EXPECT_EQ(d.MaxBaud, 19200);
  EXPECT_EQ(d.ConnectBaud, 19200);
  EXPECT_FALSE(d.ConnectBaudFixed);
  EXPECT_FALSE(d.IndirectUpgrade);
  EXPECT_TRUE(d.UseRetControlInfo);
  EXPECT_EQ(d.MaxRacks, 8);
  EXPECT_EQ(d.MaxSlots, 10);
  EXPECT_EQ(d.TotalRecords, 0);
  EXPECT_EQ(d.CksumVerTimeout, 60);
  EXPECT_EQ(d.FlashEraseTimeout, 60);
  EXPECT_EQ(d.EZOMFTimeout, 15);
  EXPECT_FALSE(d.SkipPreparation);
}

TEST(DatParse, UnreadablePathsFail) {
  TempDir dir;
  FirmwareDescriptor d;
  // An empty path, a file that does not exist and a directory each fail and leave the descriptor
  // invalid.
  for (const std::string& path : {std::string(), dir.File("absent.dat"), dir.path()}) {
    EXPECT_EQ(d.Parse(path), kFileFailed) << path;
    EXPECT_FALSE(d.IsValid) << path;
  }
}

}  // namespace
