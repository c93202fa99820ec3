/*
 * Checks how a machine identifier is built from the network adapters and the first fixed disk.
 * Temporary folders stand in for the Linux device trees, so the results do not depend on the
 * computer's own hardware. Serial folding, adapter sum and drive choice are tested one by one,
 * then together in MachineId(), and the decoding of raw serial texts comes last.
 */
#include "client/MachineId.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

struct AdapterFixture {
    const char* name;
    int ifindex;
    const char* address;
    int type;
    bool physical;
    bool wireless;
};

void WriteAdapters(const TempFolder& net, std::initializer_list<AdapterFixture> adapters)
{
    for (const AdapterFixture& a : adapters) {
        const std::string base = std::string(a.name) + "/";
        net.WriteFile(base + "ifindex", std::to_string(a.ifindex) + "\n");
        net.WriteFile(base + "address", std::string(a.address) + "\n");
        net.WriteFile(base + "type", std::to_string(a.type) + "\n");
        if (a.physical)
            net.WriteFile(base + "device/vendor", "0x8086\n");
        if (a.wireless)
            net.WriteFile(base + "wireless/status", "0\n");
    }
}

// A SCSI unit serial number page: 4-byte header, then the serial.
std::string VpdPage(const std::string& serial)
{
    // The explicit length 3 keeps the zero bytes, at which a plain literal would end. The serial's
    // size must fit the single length byte.
    return std::string("\0\x80\0", 3) + static_cast<char>(serial.size()) + serial;
}

TEST(MachineId, DriveSerialFolds)
{
    struct Case {
        const char* serial;
        uint64_t value;
    };
    // A letter counts from 10 for A to 35 for Z, a space counts 0 and a dash is skipped. The value
    // is multiplied by ten before each addition: ABC is (10 * 10 + 11) * 10 + 12 = 1122. The last
    // eight decimal digits are kept. The base added is 600000000, or 500000000 with WDC, 400000000
    // with MAXTOR and 300000000 with IBM, which goes ahead of WDC.
    const Case cases[] = {
        { "", 600000000 },
        { "ABC", 600001122 },
        { "12", 600000012 },
        { "1-2", 600000012 },
        { "A0", 600000100 },
        { "1 2", 600000102 },
        { "WD-WCAV12", 600013112 },
        { " WD-W1", 600033621 },
        { "WD-W", 600000000 },
        { "WDC 1", 500334201 },
        { "IBM-9", 300019329 },
        { "IBM-WDC 9", 393534209 },
        { "xMAXTOR", 435336167 },
        { "ZZZZZZZZZZ", 600000000 + 88888885 },
        { "\xC0" "12", 600000000 },
        { "123456789", 600000000 + 23456789 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveSerialToNumber(c.serial), c.value) << c.serial;
}

TEST(MachineId, AdaptersArePhysicalInIndexOrderFirstThenWiredEthernet)
{
    TempFolder net;
    // Name order differs from index order: the wireless adapter (index 2) is the first.
    WriteAdapters(net, {
        { "lo", 1, "00:00:00:00:00:00", 772, false, false },
        { "a-eth", 3, "00:00:00:00:01:02", 1, true, false },
        { "b-wifi", 2, "00:00:00:00:00:10", 1, true, true },
        { "c-eth", 4, "aa:bb:cc:dd:ee:ff", 1, true, false },
        { "d-bridge", 5, "00:00:00:00:00:20", 1, false, false },
        { "e-wifi", 6, "00:00:00:00:00:40", 1, true, true },
        { "f-bad", 7, "garbage", 1, true, false },
    });
    // b-wifi counts as the first physical adapter, a-eth and c-eth as wired ones. lo and d-bridge
    // are not physical, e-wifi is wireless and not first, and f-bad has no readable address.
    EXPECT_EQ(AdapterAddressSum(net.Path()), 0x10ull + 0x0102ull + 0xAABBCCDDEEFFull);

    TempFolder zeroFirst;
    // An address of zeros does not use up the place of the first adapter, so b is taken.
    WriteAdapters(zeroFirst, {
        { "a", 1, "00:00:00:00:00:00", 1, true, true },
        { "b", 2, "00:00:00:00:00:10", 1, true, true },
    });
    EXPECT_EQ(AdapterAddressSum(zeroFirst.Path()), 0x10u);

    EXPECT_EQ(AdapterAddressSum(net / "missing"), 0u);
}

TEST(MachineId, FirstFixedPhysicalDiskInNameOrder)
{
    TempFolder block;
    block.WriteFile("loop0/removable", "0\n");
    block.WriteFile("sda/removable", "1\n");
    block.WriteFile("sda/device/vpd_pg80", VpdPage("REMOVABLE"));
    block.WriteFile("sdb/removable", "0\n");
    block.WriteFile("sdb/device/vpd_pg80", VpdPage("  WD-WCAV12  "));
    block.WriteFile("sdc/removable", "0\n");
    block.WriteFile("sdc/device/vpd_pg80", VpdPage("OTHER"));
    std::vector<DriveRecord> drives;
    // loop0 has no device folder and sda is removable, so sdb is chosen and sdc ignored. Trailing
    // spaces go, leading ones stay.
    ASSERT_TRUE(CollectDrives(drives, block.Path()));
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].serial, "  WD-WCAV12");

    TempFolder nvme;
    nvme.WriteFile("nvme0n1/removable", "0\n");
    nvme.WriteFile("nvme0n1/device/serial", "S4EWNX0R123 \n");
    ASSERT_TRUE(CollectDrives(drives, nvme.Path()));
    EXPECT_EQ(drives[0].serial, "S4EWNX0R123");

    TempFolder silent;
    silent.WriteFile("vda/removable", "0\n");
    silent.WriteFile("vda/device/vendor", "0x1af4\n");
    EXPECT_FALSE(CollectDrives(drives, silent.Path()));
    EXPECT_FALSE(CollectDrives(drives, block / "missing"));
}

TEST(MachineId, IdentifierBytes)
{
    TempFolder none;
    TempFolder oneAdapter;
    WriteAdapters(oneAdapter, { { "eth0", 2, "00:1a:2b:3c:4d:5e", 1, true, false } });
    TempFolder abc;
    abc.WriteFile("sda/device/vpd_pg80", VpdPage("ABC"));
    TempFolder blank;
    blank.WriteFile("sda/device/vpd_pg80", VpdPage(""));
    TempFolder high;
    high.WriteFile("sda/device/serial", "\xC0XYZ\n");
    struct Case {
        const TempFolder& net;
        const TempFolder& block;
        uint64_t id;
    };
    // The top byte is 0x5F, then come the low 24 bits of the drive number and the low 32 bits of
    // the adapter sum. ABC folds to 600001122, which is 0x23C34A62, so C34A62 is used. Without a
    // disk these bits are 0, but a blank serial still gives the base 600000000, hence C34600.
    const Case cases[] = {
        { none, none, 0x5F00000000000000ull },
        { oneAdapter, none, 0x5F0000002B3C4D5Eull + 0x0000000000000000ull },
        { none, abc, 0x5FC34A6200000000ull },
        { none, blank, 0x5FC3460000000000ull },
        { oneAdapter, high, 0x5FC346002B3C4D5Eull },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MachineId(c.net.Path(), c.block.Path()), c.id) << std::hex << c.id;
}

TEST(MachineId, IdentifyAndHexSerialTexts)
{
    const uint16_t words[] = { 0x4142, 0x2043, 0x2020, 0x2020 };
    // A word holds two characters, high byte first, and both ends of the range are included.
    // Trailing spaces are cut, but a text of nothing but spaces keeps one.
    EXPECT_EQ(IdentifyString(words, 0, 3), "AB C");
    EXPECT_EQ(IdentifyString(words, 2, 3), " ");
    const uint16_t leading[] = { 0x2020, 0x5758 };
    EXPECT_EQ(IdentifyString(leading, 0, 1), "  WX");

    struct Case {
        const char* hex;
        const char* text;
    };
    // Each pair of decoded bytes is swapped, so 41424344 gives BADC. A missing last digit counts
    // as 0, which makes 0x40, the @. Zero bytes are dropped.
    const Case cases[] = {
        { "41424344", "BADC" },
        { "", "" },
        { "4142434", "BA@C" },
        { "00410042", "AB" },
        { "zz41", "A" },
        { "6162", "ba" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHexSerial(c.hex), c.text) << c.hex;
}

}
