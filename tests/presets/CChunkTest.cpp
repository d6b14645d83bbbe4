/*
 * Checks how CChunk writes and reads records made of a four-byte id, a two-byte length with the
 * high byte first, and the data. A chunk works on a file given through SetFile, which has to be
 * open; SetID and SetDatas fill a record for Write, and Read loads one for the getters. Expected
 * bytes are built by hand, so both directions are tested independently of each other.
 */
#include "presets/CChunk.h"

#include <gtest/gtest.h>

#include <memory>

#include "presets/CJuceFileIO.h"
#include "tests/presets/PresetTestFolder.h"

namespace c_chunk_test {

class CChunkTest : public ::testing::Test {
 protected:
  // The caller has to keep the returned reader alive while a chunk uses it, since SetFile gets the
  // bare pointer.
  std::unique_ptr<CJuceFileIO> reader(const std::string& bytes) {
    folder.write("chunks.dat", bytes);
    auto io = std::make_unique<CJuceFileIO>(nullptr);
    EXPECT_EQ(io->Open("chunks.dat", "rb"), 0);
    return io;
  }
  // Builds the bytes without CChunk. 300 bytes of data give the length bytes 0x01 and 0x2C, as 1 *
  // 256 + 44 = 300.
  static std::string record(const std::string& id, const std::string& data) {
    return id + char(data.size() >> 8) + char(data.size() & 0xFF) + data;
  }
  PresetTestFolder folder;
};

TEST_F(CChunkTest, WritesIdBigEndianLengthAndData) {
  CJuceFileIO io(nullptr);
  ASSERT_EQ(io.Open("out.dat", "wb"), 0);
  CChunk chunk;
  ASSERT_EQ(chunk.SetFile(&io), 0);
  // Just the first four characters count as the id; the XX does not reach the file.
  chunk.SetID("NBSBXX");
  chunk.SetDatas("05", 2);
  EXPECT_EQ(chunk.Write(), 0);
  const std::string big(300, 'x');
  chunk.SetID("PARA");
  chunk.SetDatas(big.data(), big.size());
  EXPECT_EQ(chunk.Write(), 0);
  ASSERT_EQ(io.Close(), 0);
  const std::string bytes = folder.read("out.dat");
  // The literal is split because "\x0205" would read as one escape, and the length is given
  // because of the zero byte.
  EXPECT_EQ(bytes.substr(0, 8), std::string("NBSB\x00\x02" "05", 8));
  EXPECT_EQ(bytes.substr(8, 6), std::string("PARA\x01\x2C", 6));
  EXPECT_EQ(bytes.size(), 8u + 6u + 300u);
}

TEST_F(CChunkTest, DataOverTheLimitIsRefusedAndThePreviousRecordKept) {
  CJuceFileIO io(nullptr);
  ASSERT_EQ(io.Open("out.dat", "wb"), 0);
  CChunk chunk;
  chunk.SetFile(&io);
  const std::string limit(512, 'a');
  const std::string over(513, 'b');
  chunk.SetID("BANK");
  EXPECT_EQ(chunk.SetDatas(limit.data(), limit.size()), 0);
  // The refused call leaves the 512 bytes set before it in place, and the following Write stores
  // those.
  EXPECT_EQ(chunk.SetDatas(over.data(), over.size()), CChunk::kTooLong);
  EXPECT_EQ(chunk.Write(), 0);
  io.Close();
  EXPECT_EQ(folder.read("out.dat"), record("BANK", limit));
}

TEST_F(CChunkTest, ReadsRecordsInOrderWithoutJudgingTheirIds) {
  auto io = reader(record("NBPR", "05") + record("NBSB", "") + record("NBSB", "100"));
  CChunk chunk;
  ASSERT_EQ(chunk.SetFile(io.get()), 0);
  int count = -1;
  // A record with another id is still read and returns 0; the caller has to ask IsIdCorrect.
  ASSERT_EQ(chunk.Read("NBSB"), 0);
  EXPECT_FALSE(chunk.IsIdCorrect());
  chunk.GetIntValue(&count);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(chunk.Read("NBSB"), 0);
  EXPECT_TRUE(chunk.IsIdCorrect());
  char text[8] = "junk";
  chunk.GetStringValue(text);
  EXPECT_STREQ(text, "");
  chunk.GetIntValue(&count);
  EXPECT_EQ(count, 5);  // no number: unchanged
  ASSERT_EQ(chunk.Read("NBSB"), 0);
  chunk.GetIntValue(&count);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(chunk.Read("NBSB"), CChunk::kReadFailed);  // end of data
}

TEST_F(CChunkTest, ALengthAbove512FailsAfterItsHeaderOnly) {
  // 0x0258 is 600, above the limit of 512, so Read stops after 4 + 2 = 6 bytes.
  auto io = reader(std::string("PRST\x02\x58", 6) + "rest");
  CChunk chunk;
  chunk.SetFile(io.get());
  EXPECT_EQ(chunk.Read("PRST"), CChunk::kReadFailed);
  int64_t position = 0;
  io->GetPos(&position);
  EXPECT_EQ(position, 6);
  // Here the 65535 bytes really are present, so the refusal comes from the limit and not from
  // missing data.
  auto full = reader(std::string("PRST\xFF\xFF", 6) + std::string(0xFFFF, 'z'));
  chunk.SetFile(full.get());
  EXPECT_EQ(chunk.Read("PRST"), CChunk::kReadFailed);
}

TEST_F(CChunkTest, TruncatedRecordsAndMissingArguments) {
  // The cuts fall inside the id, between the two length bytes, and inside the data, where a length
  // of 4 is followed by two bytes.
  for (const std::string& bytes : {std::string("KO"), std::string("KORV\x00", 5),
                                   std::string("KORV\x00\x04" "00", 8)}) {
    auto io = reader(bytes);
    CChunk chunk;
    chunk.SetFile(io.get());
    EXPECT_EQ(chunk.Read("KORV"), CChunk::kReadFailed) << bytes.size();
  }
  CChunk chunk;
  EXPECT_EQ(chunk.Read("KORV"), CChunk::kMissing);
  EXPECT_EQ(chunk.Write(), CChunk::kMissing);
  EXPECT_EQ(chunk.SetID(nullptr), CChunk::kMissing);
  EXPECT_EQ(chunk.SetDatas(nullptr, 1), CChunk::kMissing);
  EXPECT_EQ(chunk.SetFile(nullptr), CChunk::kMissing);
  CJuceFileIO closed(nullptr);
  // A file object that is not open has its own code, distinct from the null pointer above.
  EXPECT_EQ(chunk.SetFile(&closed), CChunk::kNotOpen);
}

}  // namespace c_chunk_test
