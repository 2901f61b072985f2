// "Podgląd łącza" driven through its widgets, on the engine's line: it listens only while open
// and not paused, follows the line in batches, hides the polls on request, clears, and saves what
// it shows as UTF-8 text.
#include "link/Lacze.h"
#include "link/PodsluchLacza.h"
#include "link/PortPamieciowy.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "monitor/OknoMonitora.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* tekst) {
    return QByteArray::fromHex(QByteArray(tekst));
}

// Until the engine's thread has handled what was posted to it so far: the window's listener is
// set there as an event of its own, beside the queue of conversations, and a conversation queued
// later may be taken before it. A mark posted on that thread from a conversation comes after it.
void CzekajNaWatekSilnika(Silnik& silnik) {
    auto znak = std::make_shared<QSemaphore>();
    silnik.zlec(Rozmowa::Brak, [znak](KontekstRozmowy&) {
        auto* znacznik = new QObject; // of the engine's thread
        QMetaObject::invokeMethod(
            znacznik,
            [znacznik, znak] {
                znak->release();
                znacznik->deleteLater();
            },
            Qt::QueuedConnection);
    });
    QDeadlineTimer termin(20000);
    while (!znak->tryAcquire()) {
        ASSERT_FALSE(termin.hasExpired()) << "the engine's thread did not get to the mark";
        ObsluzZdarzenia(2);
    }
    ASSERT_TRUE(CzekajNaSilnik(silnik));
}

struct OknoMonitoraTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        petlePrzed = PetleWWatkuGlownym();
        Silnik::Zaleznosci zs;
        zs.katalogProgramu = katalog.path();
        zs.zegar = &zegar;
        zs.dialogi = &dialogi;
        // Made on the engine's thread, which alone touches it from then on.
        zs.nowyPort = [this] {
            auto p = std::make_unique<PortPamieciowy>();
            port = p.get();
            // A central in download mode that takes every frame.
            p->naZapis = [this](const QByteArray& z) {
                if (z == hex("FF220022"))
                    port->nadaj(hex("FF22FF40"));
            };
            return p;
        };
        silnik = std::make_unique<Silnik>(std::move(zs));
        bool otwarty = false;
        silnik->zlec(Rozmowa::Brak, [&otwarty](KontekstRozmowy& k) {
            otwarty = k.lacze.port().otworz(QStringLiteral("pamiec"), UstawieniaCentrali());
        });
        ASSERT_TRUE(CzekajNaSilnik(*silnik));
        ASSERT_TRUE(otwarty);
        ZaleznosciOknaMonitora z;
        z.silnik = silnik.get();
        z.dialogi = &dialogi;
        z.katalog = katalog.path();
        okno = std::make_unique<OknoMonitora>(std::move(z));
    }
    void TearDown() override {
        // The window hears the line without any wait of the link on its thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    // One poll and its answer, then the output definitions, acknowledged with a wrong code: a
    // conversation on the engine's thread, run to its end.
    void ruchNaLinii() {
        silnik->zlec(Rozmowa::Brak, [this](KontekstRozmowy& k) {
            Lacze& lacze = k.lacze;
            lacze.WyslijRozkaz(34);
            lacze.Odbierz(4);
            const quint8 wyjscia[] = {1, 2, 3, 4};
            port->nadaj(hex("FF34"));
            lacze.WyslijBlok(51, wyjscia, 4);
            lacze.Odbierz(2);
        });
        ASSERT_TRUE(CzekajNaSilnik(*silnik));
    }

    // The listener the link calls now, as its own thread sees it.
    PodsluchLacza* podsluch() {
        CzekajNaWatekSilnika(*silnik);
        PodsluchLacza* p = nullptr;
        silnik->zlec(Rozmowa::Brak, [&p](KontekstRozmowy& k) { p = k.lacze.podsluch(); });
        EXPECT_TRUE(CzekajNaSilnik(*silnik));
        return p;
    }
    // The window's own listener, handing the bytes over to the window's thread.
    bool sluchaOkno() {
        PodsluchLacza* p = podsluch();
        return p && dynamic_cast<PodsluchWWatku*>(p);
    }

    int wiersze() const { return okno->Ramki->model()->rowCount(); }

    QTemporaryDir katalog;
    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortPamieciowy* port = nullptr; // the engine's
    std::unique_ptr<Silnik> silnik;
    std::unique_ptr<OknoMonitora> okno; // goes before the engine
    int petlePrzed = 0;
};

const QStringList Tekst = {
    QStringLiteral("         0 ms  wysłane   FF 22 00 22  Zapytanie o stan centrali (34), suma 34 "
                   "poprawna"),
    QStringLiteral("         0 ms  odebrane  FF 22 FF 40  Odpowiedź: centrala gotowa do zmian "
                   "konfiguracji"),
    QStringLiteral("         0 ms  wysłane   FF 33 00 01 02 03 04 3D  Definicje wyjść (51), suma "
                   "61 poprawna"),
    QStringLiteral("!        0 ms  odebrane  FF 34  Odmowa: kod 52 zamiast 51"),
};

TEST_F(OknoMonitoraTest, ListensOnlyWhileOpenAndFollowsTheLineInBatches) {
    ruchNaLinii();
    EXPECT_EQ(podsluch(), nullptr);
    okno->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
    EXPECT_TRUE(sluchaOkno());
    // What went over the line before the window opened is not in it.
    okno->odswiez();
    EXPECT_EQ(wiersze(), 0);
    QSignalSpy wstawienia(okno->Ramki->model(), &QAbstractItemModel::rowsInserted);
    ruchNaLinii();
    // Every byte has reached the window's thread once the conversation is over.
    EXPECT_EQ(okno->monitor().ramki().rozmiar(), 4);
    // Not per byte, nor per frame: the rows come with the ticks of the window's timer.
    QTRY_COMPARE_WITH_TIMEOUT(wiersze(), 4, 2000);
    EXPECT_LT(wstawienia.count(), 4);
    EXPECT_EQ(okno->wiersze(), Tekst);
    EXPECT_EQ(okno->Licznik->text(), QStringLiteral("Ramek: 4"));
    EXPECT_EQ(okno->Licznik->accessibleName(), okno->Licznik->text());
    // The fault stands out.
    const QModelIndex odmowa = okno->Ramki->model()->index(3, ModelRamek::KZnaczenie);
    EXPECT_TRUE(odmowa.data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(okno->Ramki->model()->index(2, 0).data(Qt::BackgroundRole).isValid());

    // A picture of the window with frames in it, to look at: a names frame and the start of a
    // read-back added.
    MonitorLacza& m = okno->monitor();
    m.wyslano(120, hex("FF310005") + "Biuro" + QByteArray(11, char(0xFF)) + hex("2C"));
    m.odebrano(170, hex("FF31"));
    m.wyslano(1300, hex("FF400040"));
    m.odebrano(1350, hex("FF400040FF3000") + "ALARM" + QByteArray(11, char(0xFF)) + hex("00"));
    m.czasMinal(2400);
    okno->odswiez();
    EXPECT_TRUE(okno->grab().save(QDir::tempPath() + QStringLiteral("/podglad_lacza.png")));

    QTest::mouseClick(okno->Zamknij, Qt::LeftButton);
    EXPECT_FALSE(okno->isVisible());
    EXPECT_EQ(podsluch(), nullptr);
    // Closed, it hears nothing more.
    const qint64 ramek = okno->monitor().ramki().dodane();
    ruchNaLinii();
    EXPECT_EQ(okno->monitor().ramki().dodane(), ramek);
}

TEST_F(OknoMonitoraTest, PauseFilterClearAndSaveThroughItsControls) {
    okno->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
    CzekajNaWatekSilnika(*silnik);
    ruchNaLinii();
    okno->odswiez();
    ASSERT_EQ(wiersze(), 4);

    // Paused: the line is not listened to.
    QTest::mouseClick(okno->Wstrzymaj, Qt::LeftButton);
    EXPECT_EQ(podsluch(), nullptr);
    ruchNaLinii();
    okno->odswiez();
    EXPECT_EQ(wiersze(), 4);
    EXPECT_EQ(okno->Licznik->text(), QStringLiteral("Ramek: 4 – wstrzymano"));
    QTest::mouseClick(okno->Wstrzymaj, Qt::LeftButton);
    EXPECT_TRUE(sluchaOkno());

    // The polls hidden, and shown again.
    QTest::mouseClick(okno->UkryjPytania, Qt::LeftButton);
    ASSERT_TRUE(okno->UkryjPytania->isChecked());
    EXPECT_EQ(wiersze(), 2);
    EXPECT_EQ(okno->wiersze(), Tekst.mid(2));
    EXPECT_EQ(okno->Licznik->text(), QStringLiteral("Ramek: 4 (pokazane: 2)"));

    // Saved as shown, UTF-8 with CR LF.
    const QString plik = katalog.filePath(QStringLiteral("łącze.txt"));
    dialogi.plikiDoZapisu << plik;
    QTest::mouseClick(okno->Zapisz, Qt::LeftButton);
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    EXPECT_EQ(dialogi.dialogiPlikow[0].katalog, katalog.path());
    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              Tekst.mid(2).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    f.close();
    // A file that cannot be written is told of.
    dialogi.plikiDoZapisu << katalog.filePath(QStringLiteral("brak/łącze.txt"));
    QTest::mouseClick(okno->Zapisz, Qt::LeftButton);
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(QStringLiteral("Nie można zapisać pliku:")));

    QTest::mouseClick(okno->UkryjPytania, Qt::LeftButton);
    EXPECT_EQ(wiersze(), 4);
    QTest::mouseClick(okno->Wyczysc, Qt::LeftButton);
    EXPECT_EQ(wiersze(), 0);
    EXPECT_EQ(okno->Licznik->text(), QStringLiteral("Ramek: 0"));
    // It goes on listening after the clearing, the time counted anew.
    ruchNaLinii();
    okno->odswiez();
    EXPECT_EQ(okno->wiersze(), Tekst);
}

TEST_F(OknoMonitoraTest, AFullRingDropsItsOldestRowsFromTheList) {
    okno->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
    MonitorLacza& m = okno->monitor();
    for (int i = 0; i < PierscienRamek::Pojemnosc - 2; ++i)
        m.wyslano(i, hex("FF220022"));
    okno->odswiez();
    ASSERT_EQ(wiersze(), PierscienRamek::Pojemnosc - 2);
    for (int i = 0; i < 5; ++i)
        m.wyslano(100000 + i, hex("FF240024"));
    okno->odswiez();
    EXPECT_EQ(wiersze(), PierscienRamek::Pojemnosc);
    QAbstractItemModel* model = okno->Ramki->model();
    EXPECT_EQ(model->index(0, ModelRamek::KCzas).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(model->index(PierscienRamek::Pojemnosc - 1, ModelRamek::KBajty).data().toString(),
              QStringLiteral("FF 24 00 24"));
}

// A frame of thousands of bytes (noise, a flood) is a row like any other: the list shows its
// first bytes and their count, the saved text every byte.
TEST_F(OknoMonitoraTest, ALongFrameShowsItsBeginningAndCountAndIsSavedWhole) {
    okno->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
    MonitorLacza& m = okno->monitor();
    const QByteArray szum(3000, '\x13');
    m.odebrano(5, szum);
    m.domknij();
    okno->odswiez();
    ASSERT_EQ(wiersze(), 1);
    const QString pokazane =
        okno->Ramki->model()->index(0, ModelRamek::KBajty).data().toString();
    EXPECT_EQ(pokazane, BajtySzesnastkowo(szum.left(ModelRamek::PokazanychBajtow)) +
                            QStringLiteral(" … (3000 B)"));
    ASSERT_EQ(okno->wiersze().size(), 1);
    EXPECT_TRUE(okno->wiersze()[0].contains(BajtySzesnastkowo(szum))) << "saved whole";
}

} // namespace
