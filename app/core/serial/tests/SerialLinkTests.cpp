// The serial thread on a real pseudo-terminal, with darkroom-sim at the other end.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QList>
#include <memory>

#include "DarkroomSimProcess.h"
#include "serial/ASyncSerialPortThread.h"
#include "serial/DarkroomCommands.h"
#include "serial/VarnuStatusDecoder.h"

namespace {

// Each test gets its own simulator process and its own link object, not the application's
// instance.
class SerialLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim = std::make_unique<DarkroomSimProcess>("link");
        ASSERT_TRUE(sim->start());
        link = std::make_unique<ASyncSerialPortThread>();
        // The link object was created on the test thread, so readData, emitted by the serial
        // thread, is queued and appended only while the test thread processes events.
        QObject::connect(link.get(), &ASyncSerialPortThread::readData, link.get(),
                         [this](QByteArray data) { deliveries.append(data); });
        // Direct, so the code is recorded as it is emitted, even when the test thread processes no
        // events, as after wait() below.
        QObject::connect(
            link.get(), &ASyncSerialPortThread::error, link.get(),
            [this](Serial_ErrorCode code) { errors.append(code); }, Qt::DirectConnection);
    }

    void TearDown() override {
        // The link goes first: its destructor closes the port and waits for the thread before the
        // simulator is stopped.
        link.reset();
        if (sim) {
            EXPECT_TRUE(sim->stop());
        }
    }

    void open() {
        link->openPort(sim->linkPath(), QSerialPort::Baud1200);
        // The port is open once the link answers a status request.
        QByteArray reply;
        // Each try can wait about a second when nothing answers, so 5000 ms leaves room for
        // several status requests while the port comes up.
        ASSERT_TRUE(waitUntil(
            [&] {
                link->echo(QByteArray(1, DarkroomCommand::StatusRequest), reply);
                return !reply.isEmpty();
            },
            5000));
        // Asked after the probes so that what received() reports begins with the test's own bytes;
        // an empty answer from command() is taken as success throughout.
        ASSERT_TRUE(sim->command("clear").isEmpty());
    }

    QByteArray delivered() const {
        // The split into deliveries depends on read passes, so tests compare the concatenation.
        QByteArray all;
        for (const QByteArray& d : deliveries) {
            all += d;
        }
        return all;
    }

    // Bytes of what the controller received, in order, and whether any frame was bad.
    QByteArray received(bool* anyBad = nullptr) {
        QByteArray bytes;
        for (const SimJournalEntry& entry : sim->journal()) {
            if (entry.kind == "raw" || entry.kind == "frame" || entry.kind == "bad-frame") {
                bytes += entry.bytes;
            }
            // anyBad is only ever set, never cleared, so the caller starts it at false.
            if (anyBad && entry.kind == "bad-frame") {
                *anyBad = true;
            }
        }
        return bytes;
    }

    std::unique_ptr<DarkroomSimProcess> sim;
    std::unique_ptr<ASyncSerialPortThread> link;
    QList<QByteArray> deliveries;
    QList<Serial_ErrorCode> errors;
};

}  // namespace

TEST_F(SerialLinkTest, StatusBytesReachReadDataInOrder) {
    open();
    const QByteArray expected = QByteArray::fromHex("0e10111e1c170c0d");
    // Eight bytes in sends of 1, 2, 3 and 2 bytes, so they may reach the link in separate read
    // passes.
    for (const char* bytes : {"send 0e", "send 10 11", "send 1e 1c 17", "send 0c 0d"}) {
        ASSERT_TRUE(sim->command(bytes).isEmpty()) << bytes;
    }
    ASSERT_TRUE(waitUntil([&] { return delivered().size() >= expected.size(); }, 3000));
    EXPECT_EQ(delivered().toHex(), expected.toHex());
    // Decoded delivery by delivery, every status is seen, in order.
    QByteArray decoded;
    // Each delivery is decoded on its own, wherever a pass boundary falls; equality with the raw
    // bytes needs one decoded bit per byte, equal to it.
    for (const QByteArray& delivery : deliveries) {
        for (VarnuDataBit bit : VarnuStatusDecoder::decode(delivery)) {
            decoded.append(static_cast<char>(bit));
        }
    }
    EXPECT_EQ(decoded.toHex(), expected.toHex());
    EXPECT_TRUE(errors.isEmpty());
}

QStringList g_deliveryLines;
QtMessageHandler g_previousHandler = nullptr;
// Keeps the delivery lines and still hands every message to the handler installed before.
void recordDeliveryLine(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith("readData:")) {
        g_deliveryLines << text;
    }
    g_previousHandler(type, context, text);
}

TEST_F(SerialLinkTest, ALongDeliveryIsLoggedShortWithItsLength) {
    open();
    g_deliveryLines.clear();
    // Restored before the checks below, so a failed expectation does not leave it installed.
    g_previousHandler = qInstallMessageHandler(recordDeliveryLine);
    QByteArray noise;
    QString command = "send";
    // 200 bytes cycling through a0 to af; arg(value, 2, 16) writes each as two hex digits, e.g. i
    // = 17 gives 0xA1 and " a1".
    for (int i = 0; i < 200; ++i) {
        noise.append(static_cast<char>(0xA0 + i % 16));
        command += QStringLiteral(" %1").arg(0xA0 + i % 16, 2, 16);
    }
    ASSERT_TRUE(sim->command(command).isEmpty());
    ASSERT_TRUE(sim->command("send 0e").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return delivered().size() >= 201; }, 5000));
    qInstallMessageHandler(g_previousHandler);
    EXPECT_EQ(delivered(), noise + QByteArray(1, '\x0E')) << "every byte is delivered";
    ASSERT_FALSE(g_deliveryLines.isEmpty());
    // The hex of 200 bytes alone is 400 characters, so each line under 200 shows a shortened
    // delivery.
    for (const QString& line : g_deliveryLines) {
        EXPECT_LT(line.size(), 200) << line.toStdString();
    }
    // The first line quotes the first 64 bytes as 128 hex digits, followed by " (".
    EXPECT_TRUE(
        g_deliveryLines.first().startsWith("readData: \"" + noise.left(64).toHex() + "\" ("))
        << g_deliveryLines.first().toStdString();
}

TEST_F(SerialLinkTest, BurstOfWritesArrivesCompleteAndInOrder) {
    open();
    // Twelve writes of 33 bytes in all, queued three times: 36 writes and 99 bytes handed over at
    // once.
    const QList<QByteArray> writes = {
        QByteArray::fromHex("06"), QByteArray::fromHex("14"), QByteArray::fromHex("68a0f101122a"),
        QByteArray::fromHex("09"), QByteArray::fromHex("14"), QByteArray::fromHex("68a0f20201023b"),
        QByteArray::fromHex("0a"), QByteArray::fromHex("14"), QByteArray::fromHex("68a0f201c1fa"),
        QByteArray::fromHex("0b"), QByteArray::fromHex("14"), QByteArray::fromHex("68a0cc010f0a"),
    };
    QByteArray expected;
    for (int round = 0; round < 3; ++round) {
        for (const QByteArray& write : writes) {
            link->writeData(write);
            expected += write;
        }
    }
    bool anyBad = false;
    ASSERT_TRUE(waitUntil([&] { return received().size() >= expected.size(); }, 5000));
    // received() is in journal order, so equality checks that no write was lost, reordered or cut
    // into a bad frame.
    EXPECT_EQ(received(&anyBad).toHex(), expected.toHex());
    EXPECT_FALSE(anyBad);
    EXPECT_EQ(sim->state("motion"), "none");
    EXPECT_EQ(sim->state("filter"), "460");
}

TEST_F(SerialLinkTest, EchoTakesTheReplyAndSurvivesAMutedController) {
    open();
    QByteArray reply;
    link->echo(QByteArray(1, 0x02), reply);
    EXPECT_EQ(reply.toHex(), "0c");

    ASSERT_TRUE(sim->command("mute").isEmpty());
    QElapsedTimer timer;
    timer.start();
    // The mute controller answers nothing; the lower bound shows the exchange waited instead of
    // returning at once.
    link->echo(QByteArray(1, DarkroomCommand::StatusRequest), reply);
    const qint64 waited = timer.elapsed();
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_GE(waited, 900);
    EXPECT_LE(waited, 2900);  // well before the 3 s hard bound, with room for a loaded machine

    // The link is still up: asynchronous traffic and exchanges both work.
    ASSERT_TRUE(sim->command("unmute").isEmpty());
    link->writeData(QByteArray(1, 0x02));
    ASSERT_TRUE(waitUntil([&] { return !deliveries.isEmpty(); }, 3000));
    // Only 0d: the answers taken by probes and exchanges are never delivered as readData.
    EXPECT_EQ(delivered().toHex(), "0d");
    link->echo(QByteArray(1, DarkroomCommand::StatusRequest), reply);
    EXPECT_EQ(reply.toHex(), "0d");
    EXPECT_TRUE(link->isRunning());
}

TEST_F(SerialLinkTest, WritesQueuedDuringAnExchangeFollowItsAnswer) {
    open();
    QByteArray reply;
    // The power toggle's answer belongs to the exchange; the white light's
    // answer, written after it, arrives as ordinary traffic.
    link->writeData(QByteArray(1, 0x05));  // power still off: ignored
    // Its write lands in the queue while echo waits for the exchange's reply.
    QThread* writer = QThread::create([&] {
        QThread::msleep(20);  // queued behind the exchange's bytes
        link->writeData(QByteArray(1, 0x05));
    });
    writer->start();
    link->echo(QByteArray(1, 0x02), reply);
    writer->wait();
    delete writer;
    // 0c answers the exchange's own 0x02; the later 0x05's answer 0e arrives as ordinary traffic,
    // and 05 02 05 on the line is the queue's order.
    EXPECT_EQ(reply.toHex(), "0c");
    ASSERT_TRUE(waitUntil([&] { return !deliveries.isEmpty(); }, 3000));
    EXPECT_EQ(delivered().toHex(), "0e");
    EXPECT_EQ(received().toHex(), "050205");
}

TEST_F(SerialLinkTest, ClosedLinkReleasesEchoAtOnceAndCanBeOpenedAgain) {
    open();
    link->closePort();
    // closePort only asks; wait() lets the thread finish its pass and end.
    ASSERT_TRUE(link->wait(3000));
    QElapsedTimer timer;
    timer.start();
    // Filled beforehand so the check shows echo clears the reply.
    QByteArray reply("stale");
    link->echo(QByteArray(1, DarkroomCommand::StatusRequest), reply);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_LT(timer.elapsed(), 500);
    link->writeData(QByteArray(1, 0x02));  // dropped: nobody will write it

    open();
    link->writeData(QByteArray(1, 0x05));
    ASSERT_TRUE(waitUntil([&] { return received().size() >= 1; }, 3000));
    EXPECT_EQ(received().toHex(), "05");
}

// Bytes written before any port was asked for belong to no line: the open
// does not send them.
TEST_F(SerialLinkTest, WritesFromBeforeTheOpenAreNotSentOnTheLine) {
    link->writeData(QByteArray(1, DarkroomCommand::FocusOut));
    open();
    link->writeData(QByteArray(1, 0x05));
    ASSERT_TRUE(waitUntil([&] { return received().size() >= 1; }, 3000));
    EXPECT_EQ(received().toHex(), "05");
    // The simulator reports no motion, so the byte written before the open did not reach it.
    EXPECT_EQ(sim->state("motion"), "none");
}

TEST(SerialLinkOpen, PortThatCannotBeOpenedEndsTheThread) {
    ASyncSerialPortThread link;
    QList<Serial_ErrorCode> errors;
    // Direct, because errors is read after wait() without processing events, where a queued call
    // would not have run yet.
    QObject::connect(
        &link, &ASyncSerialPortThread::error, &link,
        [&](Serial_ErrorCode code) { errors.append(code); }, Qt::DirectConnection);
    link.openPort(scratchDir() + "/no-such-port", QSerialPort::Baud1200);
    ASSERT_TRUE(link.wait(3000));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), Err_OpenFail);
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    // The thread has ended, so echo returns empty at once rather than after the one-second wait.
    link.echo(QByteArray(1, DarkroomCommand::StatusRequest), reply);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_LT(timer.elapsed(), 500);
}
