// Firmware images are checked before anything is sent; an update writes every
// block, pauses, and reads every block back against the simulator's memory;
// a read-out saves what the recorder delivers.

#include "device/SimulatedRecorder.h"
#include "support/ThrownMessage.h"

#include "base/ByteOrder.h"
#include "base/MemoryFile.h"
#include "device/FirmwareTransfer.h"
#include "device/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace rovik;
using namespace rovik::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An image of size bytes that starts with the magic; every other byte depends on
// its position, so that a block sent to the wrong place or padded wrongly shows.
Bytes Image(std::size_t size, std::uint8_t low = 0x09, std::uint8_t high = 0xAA) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    if (size > 0)
        bytes[0] = low;
    if (size > 1)
        bytes[1] = high;
    return bytes;
}

std::unique_ptr<RandomAccessFile> InMemory(Bytes bytes) {
    return std::make_unique<MemoryFile>(L"C:\\fw\\image.bin", std::move(bytes));
}

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    char part[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, i ? " %02x" : "%02x", bytes[i]);
        out += part;
    }
    return out;
}

TEST(FirmwareImage, SizeAndMagicDecideBeforeAnythingIsSent) {
    const std::wstring size = L"C:\\fw\\image.bin\nНеправильный размер файла.";
    const std::wstring format = L"C:\\fw\\image.bin\nНеправильный формат файла.";
    struct Case {
        std::size_t size;
        std::uint8_t low, high;
        std::wstring message; // empty: accepted
        std::uint32_t blocks;
    };
    const Case cases[] = {
        {65280, 0x09, 0xAA, size, 0},  // 255 blocks
        {65281, 0x09, 0xAA, L"", 256}, // 255 blocks and one byte
        {65536, 0x09, 0xAA, L"", 256}, //
        {65537, 0x09, 0xAA, L"", 257}, //
        {524288, 0x09, 0xAA, L"", 2048},
        {524289, 0x09, 0xAA, size, 0},
        {65536, 0xAA, 0x09, format, 0}, // the magic stored big-endian
        {65536, 0x00, 0x00, format, 0},
        {2, 0xAA, 0x09, format, 0}, // the magic is looked at before the size
        {2, 0x09, 0xAA, size, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " bytes, " << int{c.low} << " " << int{c.high});
        if (c.message.empty()) {
            FirmwareUpdateJob job(InMemory(Image(c.size, c.low, c.high)));
            EXPECT_EQ(job.BlockCount(), c.blocks);
        } else {
            EXPECT_EQ(ThrownMessage(
                          [&] { FirmwareUpdateJob job(InMemory(Image(c.size, c.low, c.high))); }),
                      c.message);
        }
    }
    // Too short to hold the magic: the failed read is the message.
    for (const std::size_t tiny : {0u, 1u}) {
        try {
            FirmwareUpdateJob job(InMemory(Image(tiny)));
            ADD_FAILURE() << tiny << " bytes were accepted";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Operation(), FileOperation::Read);
        }
    }
}

class FirmwareTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatedRecorder::Available())
            GTEST_SKIP() << "no recorder simulator in this run";
        sim = std::make_unique<SimulatedRecorder>();
        link = std::make_unique<RecorderLink>(NamedPortTransport(sim->PortPath()));
        ASSERT_TRUE(link->Open());
        sim->Control("clear-log");
    }

    // The requests of one opcode, in order.
    std::vector<LoggedRequest> Requests(const std::string& opcode) {
        std::vector<LoggedRequest> out;
        for (const auto& entry : sim->Log())
            if (entry.hex.compare(0, 2, opcode) == 0)
                out.push_back(entry);
        return out;
    }

    std::unique_ptr<SimulatedRecorder> sim;
    std::unique_ptr<RecorderLink> link;
};

TEST_F(FirmwareTransfer, AnUpdateLeavesTheImageInTheRecorderPaddedFromTheBlockBefore) {
    const Bytes image = Image(65537); // 257 blocks, the last holding one byte of the file
    FirmwareUpdateJob job(InMemory(image));
    Progress progress;
    job.Run(*link, progress);
    EXPECT_EQ(progress.Percent(), 256 * 50 / 257 + 50) << "the last block's figure";

    // The last block: its one byte, then bytes 1..255 of block 255 as the reused buffer held them.
    Bytes last(image.begin() + 255 * 256, image.begin() + 256 * 256);
    last[0] = image[65536];
    for (const std::uint32_t n : {0u, 1u, 255u})
        EXPECT_EQ(sim->Control("block " + std::to_string(n)),
                  Hex(image.data() + n * 256, 256) + "\n")
            << "block " << n;
    EXPECT_EQ(sim->Control("block 256"), Hex(last.data(), 256) + "\n");
    EXPECT_EQ(sim->Control("block 257"), Hex(Bytes(256, 0xFF).data(), 256) + "\n")
        << "nothing beyond the image";

    const auto writes = Requests("1f");
    const auto reads = Requests("20");
    ASSERT_EQ(writes.size(), 257u);
    ASSERT_EQ(reads.size(), 257u);
    for (std::size_t n = 0; n < 257; ++n) {
        const std::string number =
            Hex(std::vector<std::uint8_t>{std::uint8_t(n), std::uint8_t(n >> 8)}.data(), 2);
        EXPECT_EQ(writes[n].hex.substr(3, 5), number);
        EXPECT_EQ(reads[n].hex, "20 " + number);
    }
    EXPECT_LT(writes.back().micros, reads.front().micros) << "every write before the first read";
    const auto ms = [](const LoggedRequest& a, const LoggedRequest& b) {
        return (b.micros - a.micros) / 1000;
    };
    EXPECT_GE(ms(writes[0], writes[1]), 950) << "block 1 follows a page start";
    for (const std::size_t direct : {2u, 255u, 256u})
        EXPECT_LT(ms(writes[direct - 1], writes[direct]), 900) << "block " << direct;
    // The simulator stamps a request when it reads it, and it reads the last writes
    // a little late: without the pause the gap would be a fraction of a millisecond.
    EXPECT_GE(ms(writes.back(), reads.front()), 50) << "the pause between the passes";
}

TEST_F(FirmwareTransfer, TheCheckPassFindsABlockTheRecorderDidNotTake) {
    sim->Set("fault", "corrupt-block 300");
    FirmwareUpdateJob job(InMemory(Image(512 * 256 - 100)));
    Progress progress;
    EXPECT_EQ(ThrownMessage([&] { job.Run(*link, progress); }),
              L"Ошибка при проверке блока 300: записанные и прочитанные данные не совпадают.");
    EXPECT_EQ(Requests("1f").size(), 512u) << "the write pass ran to its end";
    EXPECT_EQ(Requests("20").size(), 301u) << "the check stops at the bad block, no retry";
    EXPECT_EQ(progress.Percent(), 299 * 50 / 512 + 50);
}

TEST_F(FirmwareTransfer, ARecorderVanishingMidWriteEndsTheUpdateWithTheDeviceError) {
    sim->Set("fault", "vanish 20");
    FirmwareUpdateJob job(InMemory(Image(65536)));
    Progress progress;
    const std::wstring message = ThrownMessage([&] { job.Run(*link, progress); });
    EXPECT_EQ(message.rfind(L"Ошибка при обращении к устройству", 0), 0u) << message;
    EXPECT_LT(progress.Percent(), 50);
    sim->Control("plug");
    EXPECT_TRUE(Requests("20").empty()) << "no check pass after a failed write";
}

TEST_F(FirmwareTransfer, AReadOutSavesEveryBlockTheRecorderDelivers) {
    sim->Set("firmware-pattern", "1");
    sim->Set("firmware-blocks", "1000");
    MemoryFile out(L"out.bin", Bytes{});
    std::vector<std::uint32_t> reported;
    EXPECT_EQ(ReadFirmwareOut(*link, out, [&](std::uint32_t n) { reported.push_back(n); }), 1000u);
    ASSERT_EQ(out.Bytes().size(), 256000u);
    for (std::size_t at = 0; at < out.Bytes().size(); ++at)
        ASSERT_EQ(out.Bytes()[at], static_cast<std::uint8_t>(at % 256 * 7 + at / 256)) << at;
    ASSERT_EQ(reported.size(), 1000u);
    EXPECT_EQ(reported.front(), 0u);
    EXPECT_EQ(reported.back(), 999u);
    EXPECT_EQ(Requests("20").size(), 1001u) << "block 1000's other number ends it";

    // A recorder lost part way: the blocks before the failure are in the file, whole.
    sim->Set("firmware-blocks", "2048");
    sim->Set("fault", "vanish 7");
    MemoryFile partial(L"partial.bin", Bytes{});
    EXPECT_THROW(ReadFirmwareOut(*link, partial, nullptr), RovikException);
    EXPECT_EQ(partial.Bytes().size(), 7u * 256);
}

// A recorder that answers every firmware block it is asked for with that block's
// number, as one that does not know the end of its own memory would.
class EchoingRecorderPort : public SerialPort {
public:
    void SetTimeouts(std::uint32_t) override {}
    std::size_t Write(const std::uint8_t* bytes, std::size_t count) override {
        request_.insert(request_.end(), bytes, bytes + count);
        if (request_[0] == 0x01) { // identification: a 1.2.0 recorder, no capability query
            for (const std::uint16_t v : {0x7E21, 0x0C3A, 1, 2, 0, 77})
                Put16(v);
            request_.clear();
        } else if (request_[0] == 0x20 && request_.size() == 3) {
            Put16(LoadLe16(request_.data() + 1));
            reply_.insert(reply_.end(), FirmwareBlockSize, 0x5A);
            request_.clear();
        }
        return count;
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, reply_.size() - replied_);
        std::memcpy(buffer, reply_.data() + replied_, n);
        replied_ += n;
        if (replied_ == reply_.size()) {
            reply_.clear();
            replied_ = 0;
        }
        return n;
    }

private:
    void Put16(std::uint16_t v) {
        reply_.push_back(static_cast<std::uint8_t>(v));
        reply_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> reply_;
    std::size_t replied_ = 0;
};

class EchoingRecorder : public LinkTransport {
public:
    std::vector<std::wstring> FindPorts() override { return {L"echo"}; }
    std::unique_ptr<SerialPort> OpenPort(const std::wstring&) override {
        return std::make_unique<EchoingRecorderPort>();
    }
};

TEST(FirmwareReadOut, StopsWhereTheBlockNumbersEnd) {
    RecorderLink link(std::make_unique<EchoingRecorder>());
    ASSERT_TRUE(link.Open());
    MemoryFile out(L"out.bin", Bytes{});
    EXPECT_EQ(ReadFirmwareOut(link, out, nullptr), 65536u);
    EXPECT_EQ(out.Bytes().size(), 65536u * 256) << "block 0 again would start an endless file";
}

} // namespace
