#include "client/MachineId.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(MachineId, DriveSerialFolds)
{
    struct Case {
        const char* serial;
        uint64_t value;
    };
    const Case cases[] = {
        { "", 600000000 },
        { "12", 600000012 },
        { "1-2", 600000012 },
        { "A0", 600000100 },
        { "1 2", 600000102 },
        { "WD-WCAV12", 600013112 },
        { "WD-W", 600000000 },
        { "WDC 1", 500334201 },
        { "IBM-9", 300019329 },
        { "xMAXTOR", 435336167 },
        { "ZZZZZZZZZZ", 600000000 + 88888885 },
        { "\xC0" "12", 600000000 },
        { "123456789", 600000000 + 23456789 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveSerialToNumber(c.serial), c.value) << c.serial;
}

TEST(MachineId, AdapterSumCountsTheFirstAdapterThenEthernetOnly)
{
    TempFolder net;
    net.WriteFile("a0/address", "00:00:00:00:00:00\n");
    net.WriteFile("a0/type", "772\n");
    net.WriteFile("b1/address", "00:00:00:00:01:02\n");
    net.WriteFile("b1/type", "1\n");
    net.WriteFile("c2/address", "00:00:00:00:00:10\n");
    net.WriteFile("c2/type", "768\n");
    net.WriteFile("d3/address", "aa:bb:cc:dd:ee:ff\n");
    net.WriteFile("d3/type", "1\n");
    net.WriteFile("e4/address", "garbage\n");
    net.WriteFile("e4/type", "1\n");
    EXPECT_EQ(AdapterAddressSum(net.Path()), 0x0102ull + 0xAABBCCDDEEFFull);

    TempFolder tunnel;
    tunnel.WriteFile("t0/address", "00:00:00:00:00:10\n");
    tunnel.WriteFile("t0/type", "768\n");
    EXPECT_EQ(AdapterAddressSum(tunnel.Path()), 0x10u);

    EXPECT_EQ(AdapterAddressSum(net / "missing"), 0u);
}

TEST(MachineId, FirstDiskWithASerial)
{
    TempFolder block;
    block.WriteFile("loop0/size", "0\n");
    block.WriteFile("sda/device/serial", "   \n");
    block.WriteFile("sdb/device/serial", "  WD-WCAV12 \n");
    block.WriteFile("sdc/device/serial", "OTHER\n");
    EXPECT_EQ(FirstDriveSerial(block.Path()), "WD-WCAV12");
    EXPECT_EQ(FirstDriveSerial(block / "missing"), "");
}

TEST(MachineId, LayoutEndsWithTheMark)
{
    uint64_t id = MachineId();
    EXPECT_EQ(id >> 56, 0x5Fu);
    EXPECT_EQ(MachineId(), id);
}

}
