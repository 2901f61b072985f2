/*
 * The monitor passes each tap call straight to its decoder. The decoder's callback, set in the
 * constructor, appends every finished frame to the ring. Attaching to a link or an engine, or
 * detaching, first closes the frame half seen, so bytes from two sources never end up in one
 * frame. The ring fills its vector up to the capacity and then overwrites its oldest slot.
 */
#include "monitor/MonitorLacza.h"

#include "link/Lacze.h"
#include "link/Silnik.h"

#include <QSaveFile>

// dodane_ counts every frame, kept or not. Once full, a frame replaces the oldest slot and the
// start moves on: with capacity 3 holding A,B,C, adding D gives slots D,B,C with poczatek_ 1, so
// [0] is B.
void PierscienRamek::dodaj(RamkaLacza&& r) {
    ++dodane_;
    if (ramki_.size() < static_cast<size_t>(pojemnosc_)) {
        ramki_.push_back(std::move(r));
        return;
    }
    ramki_[poczatek_] = std::move(r);
    poczatek_ = (poczatek_ + 1) % ramki_.size();
}

void PierscienRamek::wyczysc() {
    ramki_.clear();
    // Clearing also asks the vector to give back its memory, which can be a full ring of frames.
    ramki_.shrink_to_fit();
    poczatek_ = 0;
    dodane_ = 0;
}

MonitorLacza::MonitorLacza(int pojemnosc)
    : ramki_(pojemnosc), dekoder_([this](RamkaLacza&& r) { ramki_.dodaj(std::move(r)); }) {}

// Both taps come off here, so neither the link nor the engine keeps pointing at a destroyed
// monitor.
MonitorLacza::~MonitorLacza() {
    podlacz(nullptr);
    podlaczSilnik(nullptr, nullptr);
}

void MonitorLacza::podlaczSilnik(Silnik* silnik, QObject* kontekst) {
    // The relay is detached before the engine drops it. If the engine is already gone, the
    // QPointer is null and only the relay is released.
    if (przekaznik_) {
        przekaznik_->odlacz();
        if (silnik_)
            silnik_->ustawPodsluch(nullptr);
        przekaznik_.reset();
    }
    dekoder_.domknij();
    silnik_ = silnik;
    // A relay is made only when there is both an engine and a context object; a null context
    // leaves the engine unattached.
    if (silnik_ && kontekst) {
        przekaznik_ = std::make_shared<PodsluchWWatku>(*this, kontekst);
        silnik_->ustawPodsluch(przekaznik_);
    }
}

void MonitorLacza::podlacz(Lacze* lacze) {
    // The old link's tap is cleared only if it is still this monitor, so a tap set since by
    // someone else stays.
    if (lacze_ && lacze_->podsluch() == this)
        lacze_->ustawPodsluch(nullptr);
    dekoder_.domknij();
    lacze_ = lacze;
    if (lacze_)
        lacze_->ustawPodsluch(this);
}

void MonitorLacza::wyslano(qint64 ms, const QByteArray& bajty) {
    dekoder_.wyslano(ms, bajty);
}

void MonitorLacza::odebrano(qint64 ms, const QByteArray& bajty) {
    dekoder_.odebrano(ms, bajty);
}

void MonitorLacza::czasMinal(qint64 ms) {
    dekoder_.czasMinal(ms);
}

void MonitorLacza::odrzucono(qint64 ms, const QByteArray& bajty) {
    dekoder_.odrzucono(ms, bajty);
}

void MonitorLacza::wyczysc() {
    dekoder_.wyczysc();
    ramki_.wyczysc();
}

QString OpisKierunku(KierunekRamki k) {
    switch (k) {
    case KierunekRamki::Wyslana:
        return QStringLiteral("wysłane");
    case KierunekRamki::Odebrana:
        return QStringLiteral("odebrane");
    case KierunekRamki::Odrzucona:
        return QStringLiteral("odrzucone");
    case KierunekRamki::Zdarzenie:
        break;
    }
    return QStringLiteral("—");
}

QString WierszMonitora(const RamkaLacza& r) {
    // The time is right-aligned in eight characters and the direction left-aligned in eight.
    return QStringLiteral("%1 %2 ms  %3  %4  %5")
        .arg(r.blad ? QLatin1Char('!') : QLatin1Char(' '))
        .arg(r.ms, 8)
        .arg(OpisKierunku(r.kierunek), -8)
        .arg(BajtySzesnastkowo(r.bajty), r.znaczenie);
}

bool ZapiszTekstMonitora(const QString& sciezka, const QStringList& wiersze) {
    // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file as
    // it was; each line ends with CRLF.
    QSaveFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    for (const QString& w : wiersze)
        plik.write(w.toUtf8() + "\r\n");
    return plik.commit();
}
