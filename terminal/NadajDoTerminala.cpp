#include "terminal/NadajDoTerminala.h"

#include "link/Lacze.h"
#include "link/Urzadzenia.h"
#include "model/Dialogi.h"
#include "model/Teksty.h"
#include "network/OpisLinii.h"
#include "terminal/RamkaTerminala.h"
#include "transfer/WidokNazw.h"

#include <QTimer>

const QString PodpisStrefTerminala = QStringLiteral("NADAWANIE NAZW STREF DO TERMINALA");
const QString PodpisLiniiTerminala = QStringLiteral("NADAWANIE NAZW LINII DO TERMINALA");
const QString PodpisGrupTerminala = QStringLiteral("NADAWANIE NAZW GRUP DO TERMINALA");
const QString PodpisAlarmowTerminala = QStringLiteral("NADAWANIE NAZW ALARMÓW DO TERMINALA");

WynikRamki WyslijRamkeTerminala(Lacze& lacze, const QByteArray& ramka) {
    StanLacza& S = lacze.S;
    PortSzeregowy& port = lacze.port();
    Zegar& zegar = lacze.zegar();
    // A "+" still on its way from an earlier frame would otherwise pass for this frame's answer.
    if (!lacze.OproznijWejscie() || !lacze.Wyslij(ramka))
        return WynikRamki::BladPortu;
    lacze.Czekaj(0);
    S.Odebrane.clear();
    if (lacze.przerwane())
        return WynikRamki::Przerwana;
    QByteArray odebrane;
    const qint64 termin = zegar.teraz() + CzasOdpowiedziTerminalaMs + port.zapasCzasuMs();
    // The window's events are served by Czekaj(0) above and then by every wait for the line,
    // which runs the event loop until a byte comes; a pass of its own on top of each would find
    // nothing new and only cost time on a fast line.
    for (bool pierwszy = true;; pierwszy = false) {
        // An answer that has come is taken before the deadline is looked at, also when the wait
        // was held up elsewhere; the first pass never times out.
        if (!lacze.Czytaj(odebrane))
            return WynikRamki::BladPortu;
        if (const std::optional<QByteArray> odpowiedz = OdpowiedzTerminala(odebrane)) {
            S.Odebrane = *odpowiedz;
            return *odpowiedz == "+" ? WynikRamki::Przyjeta : WynikRamki::Odrzucona;
        }
        if (lacze.przerwane())
            return WynikRamki::Przerwana;
        if (!pierwszy && zegar.teraz() >= termin) {
            lacze.ZglosCzasMinal();
            S.Odebrane = ZnacznikBledu;
            return WynikRamki::BrakOdpowiedzi;
        }
        zegar.uspij(termin, &port, lacze.stop());
    }
}

WynikRamki NadajRamkeTerminala(Lacze& lacze, const QByteArray& ramka, int* wyslan) {
    WynikRamki wynik = WynikRamki::BrakOdpowiedzi;
    for (int n = 1; n <= NajwiecejWyslanRamki; ++n) {
        wynik = WyslijRamkeTerminala(lacze, ramka);
        if (wyslan)
            *wyslan = n;
        if (wynik == WynikRamki::Przyjeta || wynik == WynikRamki::BladPortu ||
            wynik == WynikRamki::Przerwana)
            break;
    }
    return wynik;
}

QString KomunikatMilczacegoTerminala(const WynikTerminala& w) {
    return QStringLiteral("Terminal nie odpowiada: %1 nazw z rzędu bez odpowiedzi.\n"
                          "Nadawanie przerwane na: %2.\n"
                          "Sprawdź połączenie z terminalem i jego prędkość, a potem nadaj "
                          "nazwy ponownie: niewysłane zachowują znacznik zmiany.")
        .arg(NajwiecejNazwBezOdpowiedzi)
        .arg(w.gdzie);
}

namespace {

class NadawanieTerminala {
public:
    NadawanieTerminala(Lacze& lacze, Konfiguracja& k, const WyborTerminala& wybor, WidokNazw& widok)
        : lacze_(lacze), k_(k), wybor_(wybor), widok_(widok) {}

    // Steps 3 to 6: the kinds of names ticked in the panel, in their fixed order.
    void nadaj() {
        if (wybor_.strefy && !strefy())
            return;
        if (wybor_.linie && !linie())
            return;
        if (wybor_.grupy && !grupy())
            return;
        if (wybor_.alarmy)
            alarmy();
    }

    WynikTerminala wynik;

private:
    // Sends one name if it is to go, and keeps its flag for the next transfer unless the
    // terminal took it. False when the run is to end: the port has failed, the run was stopped,
    // or the terminal has been silent for too many names in a row (gdzie names this one).
    bool nazwa(bool& zmiana, const QByteArray& ramka, const QString& gdzie) {
        if (!wybor_.wszystko && !zmiana)
            return true;
        const WynikRamki w = NadajRamkeTerminala(lacze_, ramka);
        if (w == WynikRamki::BladPortu) {
            wynik.bladPortu = true;
            return false;
        }
        if (w == WynikRamki::Przerwana) {
            // The name in flight keeps its flag: it goes again next time.
            wynik.przerwano = true;
            return false;
        }
        ++wynik.nazw;
        zmiana = w != WynikRamki::Przyjeta;
        wynik.nieprzyjetych += zmiana;
        bezOdpowiedzi_ = w == WynikRamki::BrakOdpowiedzi ? bezOdpowiedzi_ + 1 : 0;
        if (bezOdpowiedzi_ >= NajwiecejNazwBezOdpowiedzi) {
            wynik.milczy = true;
            wynik.gdzie = gdzie;
            return false;
        }
        return true;
    }

    bool przerwane() {
        wynik.przerwano = wynik.przerwano || lacze_.przerwane();
        return wynik.przerwano;
    }

    // Zone names of zones 0..251; the stop button is seen after every zone.
    bool strefy() {
        widok_.podpis(PodpisStrefTerminala);
        widok_.maksimumPaska(MaksimumPaskaTerminala);
        for (int z = 0; z < StrefyTerminala; ++z) {
            RekordNazwStrefy& r = k_.NazwyStref[z + 1];
            if (!nazwa(r.ZmianaStrefy, RamkaNazwyStrefy(z, ObetnijSpacje(r.NazwaStrefy)),
                       QStringLiteral("nazwa strefy %1").arg(z)))
                return false;
            widok_.pasek(z);
            lacze_.PrzetworzZdarzenia();
            if (przerwane())
                return false;
        }
        return true;
    }

    // Line names of zones 0..250 (the terminal keeps no lines for zone 251); the stop button is
    // seen after every line.
    bool linie() {
        widok_.podpis(PodpisLiniiTerminala);
        widok_.maksimumPaska(MaksimumPaskaTerminala);
        for (int z = 0; z < StrefyLiniiTerminala; ++z) {
            widok_.pasek(z);
            lacze_.PrzetworzZdarzenia();
            RekordNazwStrefy& r = k_.NazwyStref[z + 1];
            for (int l = 1; l <= 8; ++l) {
                if (!nazwa(r.ZmianaLinii[l], RamkaNazwyLinii(z, l, ObetnijSpacje(r.NazwyLinii[l])),
                           QStringLiteral("nazwa linii %1 strefy %2").arg(l).arg(z)))
                    return false;
                if (przerwane())
                    return false;
            }
        }
        return true;
    }

    // Group names and alarm-type names: few enough to go without progress or stop checks.
    bool grupy() {
        widok_.podpis(PodpisGrupTerminala);
        for (int g = 1; g <= LiczbaGrup; ++g) {
            RekordGrupy& r = k_.Grupy[g];
            if (!nazwa(r.ZmianaGrupy, RamkaNazwyGrupy(g, ObetnijSpacje(r.NazwaGrupy)),
                       QStringLiteral("nazwa grupy %1").arg(g)))
                return false;
        }
        return true;
    }

    bool alarmy() {
        widok_.podpis(PodpisAlarmowTerminala);
        for (int t = 3; t <= LiczbaAlarmow; ++t) {
            RekordAlarmu& r = k_.NazwyAlarmow[t];
            if (!nazwa(r.ZmianaAlarmu, RamkaNazwyAlarmu(t, ObetnijSpacje(r.NazwaAlarmu)),
                       QStringLiteral("nazwa alarmu %1").arg(t)))
                return false;
        }
        return true;
    }

    Lacze& lacze_;
    Konfiguracja& k_;
    const WyborTerminala& wybor_;
    WidokNazw& widok_;
    int bezOdpowiedzi_ = 0; // names in a row the terminal did not answer
};

QString nazwaPortu(int numer) {
    return QStringLiteral("COM%1").arg(numer);
}

} // namespace

WynikTerminala NadajDoTerminala(Lacze& lacze, Konfiguracja& k, const WyborTerminala& wybor,
                                Dialogi& dialogi, WidokNazw& widok) {
    StanLacza& S = lacze.S;
    PortSzeregowy& port = lacze.port();
    QTimer& czasPytania = lacze.CzasPytania();
    // The port belongs to the terminal now: no poll may write to it or read from it.
    czasPytania.stop();
    // Whether the central's link has to be opened anew is not the terminal's line's business.
    const bool brakPolaczenia = S.BrakPolaczenia;

    if (port.otwarty())
        port.zamknij();
    UstawieniaPortu terminal;
    terminal.predkosc = wybor.predkosc;
    terminal.parzystoscParzysta = false;
    const QString urzadzenie = lacze.urzadzeniePortu(wybor.numerPortu);
    NadawanieTerminala nadawanie(lacze, k, wybor, widok);
    if (port.otworz(urzadzenie, terminal)) {
        nadawanie.wynik.portOtwarty = true;
        nadawanie.nadaj();
    } else {
        dialogi.Komunikat(
            QStringLiteral("Nie można otworzyć portu %1 (%2).\nNic nie zostało wysłane.")
                .arg(nazwaPortu(wybor.numerPortu), urzadzenie));
    }
    if (nadawanie.wynik.bladPortu)
        dialogi.Komunikat(
            QStringLiteral("Nadawanie przerwane - %1 nie działa.").arg(OpisLinii(port)));
    if (nadawanie.wynik.milczy)
        dialogi.Komunikat(KomunikatMilczacegoTerminala(nadawanie.wynik));

    // Back on the central's line, as start-up opened it. The terminal's last answer says nothing
    // about the central: it must not make the next names run end as if the central were silent.
    S.Odebrane.clear();
    S.BrakPolaczenia = brakPolaczenia;
    if (port.otwarty())
        port.zamknij();
    if (!port.otworz(lacze.urzadzeniePortu(S.NumerPortu), UstawieniaCentrali()))
        // The next names run to the central opens and identifies it anew.
        S.BrakPolaczenia = true;
    // The port's number may lead to another device now (reassigned meanwhile).
    lacze.PilnujUrzadzenia();
    widok.odswiezSiatki();
    czasPytania.start();
    return nadawanie.wynik;
}
