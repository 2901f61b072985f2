// The poll and the central's clock, on an in-memory line with a clock that never really waits.
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/Pytanie.h"
#include "link/Ramki.h"
#include "wspolne/DialogiTestowe.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class PytanieTest : public ::testing::Test {
protected:
    PytanieTest()
        : porty(std::make_unique<PortPamieciowy>()), lacze(porty, zegar, dialogi, QString()) {
        port().otworz(QStringLiteral("/dev/null"), UstawieniaCentrali());
        port().naZapis = [this](const QByteArray& ramka) {
            if (ramka == RamkaRozkazu(RozkazPytanie, 0) && !odpowiedzi.isEmpty())
                port().nadaj(odpowiedzi.takeFirst());
        };
        QObject::connect(&lacze, &Lacze::stan, [this](const QString& t) { stany << t; });
    }
    PortPamieciowy& port() { return static_cast<PortPamieciowy&>(porty.Comm2()); }
    int ramekZegara() const {
        int n = 0;
        for (const QByteArray& z : const_cast<PytanieTest*>(this)->port().zapisy)
            n += z.size() == 9 && static_cast<quint8>(z[1]) == RozkazZegar;
        return n;
    }

    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    Lacze lacze;
    QList<QByteArray> odpowiedzi; // the central's answer to each poll frame, in turn
    QStringList stany;
};

TEST_F(PytanieTest, AnswersDecideTheStateAsTable) {
    struct Przypadek {
        const char* opis;
        QByteArray odpowiedz;
        StanCentrali stan;
        const char* koniecStanu;
    };
    const QList<Przypadek> przypadki = {
        {"own code passed over, noise skipped", QByteArray("\xff\x22\x00\x22\xff\x40", 6),
         StanCentrali::Gotowa, " jest gotowa do zmian konfiguracji"},
        {"not in download mode", QByteArray("\xff\x20", 2), StanCentrali::NieGotowa,
         " nie jest w opcji Downloadingu"},
        {"255 then silence counts as not ready", QByteArray("\xff", 1), StanCentrali::NieGotowa,
         " nie jest w opcji Downloadingu"},
        {"bytes before 255 skipped", QByteArray("\x01\x02\x40\xff\x40", 5),
         StanCentrali::Gotowa, " jest gotowa do zmian konfiguracji"},
    };
    lacze.S.NumerCentraliTekst = QStringLiteral("0127");
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        odpowiedzi = {p.odpowiedz};
        stany.clear();
        EXPECT_EQ(PytajCentrale(lacze), p.stan);
        EXPECT_EQ(stany.last(), QStringLiteral("Centrala nr 0127") + QLatin1String(p.koniecStanu));
        EXPECT_EQ(lacze.S.CentralaGotowa, p.stan == StanCentrali::Gotowa);
        EXPECT_TRUE(lacze.CzasPytania().isActive());
    }
}

TEST_F(PytanieTest, ClockGoesOutOnceAtTheFirstAnswerThatIsNotDownloadMode) {
    zegar.ustawDate(QDateTime(QDate(2005, 12, 30), QTime(14, 5, 42)));
    odpowiedzi = {QByteArray("\xff\x40", 2), QByteArray("\xff\x20", 2), QByteArray("\xff\x20", 2)};
    PytajCentrale(lacze);
    EXPECT_EQ(ramekZegara(), 0);
    EXPECT_TRUE(lacze.S.NastawZegar);
    PytajCentrale(lacze);
    ASSERT_EQ(ramekZegara(), 1);
    EXPECT_EQ(port().zapisy.last(),
              QByteArray("\xff\x13\x00\x69\x0c\x1e\x0e\x05\xb9", 9)); // ... 105 12 30 14 5 185
    EXPECT_FALSE(lacze.S.NastawZegar);
    PytajCentrale(lacze);
    EXPECT_EQ(ramekZegara(), 1);
}

TEST_F(PytanieTest, ClockStaysPendingWhenTheLineDropsBeforeItsFrame) {
    // The central answers 255 and the line is cut while the configurator waits for the next
    // byte: the answer counts as not in download mode, the clock frame cannot be written, and
    // the next answer of the run has to set the clock.
    odpowiedzi = {QByteArray("\xff", 1)};
    zegar.zaplanuj(200, [this] { port().zerwij(); });
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::NieGotowa);
    EXPECT_EQ(ramekZegara(), 0);
    EXPECT_TRUE(lacze.S.NastawZegar);

    port().otworz(QStringLiteral("/dev/null"), UstawieniaCentrali());
    odpowiedzi = {QByteArray("\xff\x20", 2)};
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::NieGotowa);
    EXPECT_EQ(ramekZegara(), 1);
    EXPECT_FALSE(lacze.S.NastawZegar);
}

TEST_F(PytanieTest, SilenceTriesThreeTimesAndKeepsTheLastState) {
    lacze.S.CentralaGotowa = true;
    const qint64 start = zegar.teraz();
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::BrakOdpowiedzi);
    EXPECT_EQ(stany, (QStringList{QStringLiteral("Brak odpowiedzi z centrali "),
                                  QStringLiteral("Brak odpowiedzi z centrali "),
                                  QStringLiteral("Brak łączności z centralą")}));
    int ramekPytania = 0;
    for (const QByteArray& z : port().zapisy)
        ramekPytania += z == RamkaRozkazu(RozkazPytanie, 0);
    EXPECT_EQ(ramekPytania, 3);
    EXPECT_TRUE(lacze.S.CentralaGotowa);
    EXPECT_TRUE(lacze.CzasPytania().isActive());
    EXPECT_GE(zegar.teraz() - start, 3000);
    EXPECT_LT(zegar.teraz() - start, 3100);
}

TEST_F(PytanieTest, ClosedPortEndsThePollQuietly) {
    port().zamknij();
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::BrakPortu);
    EXPECT_EQ(stany, QStringList{QStringLiteral("Brak łączności z centralą")});
    EXPECT_FALSE(lacze.CzasPytania().isActive());
    EXPECT_EQ(zegar.teraz(), 0);
}

TEST_F(PytanieTest, PortLostWhileWaitingEndsThePoll) {
    zegar.zaplanuj(300, [this] { port().zerwij(); });
    const StanCentrali s = PytajCentrale(lacze);
    EXPECT_TRUE(s == StanCentrali::BrakPortu || s == StanCentrali::BrakOdpowiedzi);
    EXPECT_EQ(stany.last(), QStringLiteral("Brak łączności z centralą"));
    EXPECT_LT(zegar.teraz(), 3000);
}

TEST_F(PytanieTest, EmptyCentralNumberLeavesTwoSpaces) {
    odpowiedzi = {QByteArray("\xff\x40", 2)};
    PytajCentrale(lacze);
    EXPECT_EQ(stany.last(), QStringLiteral("Centrala nr  jest gotowa do zmian konfiguracji"));
}

TEST(RamkaZegaraTest, EncodesLocalTimeWithoutSeconds) {
    EXPECT_EQ(RamkaZegara(QDateTime(QDate(2005, 12, 30), QTime(14, 5, 59))),
              QByteArray("\xff\x13\x00\x69\x0c\x1e\x0e\x05\xb9", 9));
    // 2026-01-01 00:00: 126 + 19 + 1 + 1 = 147.
    EXPECT_EQ(RamkaZegara(QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
              QByteArray("\xff\x13\x00\x7e\x01\x01\x00\x00\x93", 9));
}

} // namespace
