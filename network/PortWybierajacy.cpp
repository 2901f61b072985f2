/*
 * Routes each open to one of two ports, chosen by whether the device string reads as a network
 * address. The serial and network ports are each created at most once, on first need, and then
 * kept and reused. Their signals are forwarded as this object's own. biezacy_ points at the port
 * the last open chose, and every delegating call goes to it.
 */
#include "network/PortWybierajacy.h"

#include "link/PortQt.h"
#include "network/AdresSieciowy.h"
#include "network/PortSieciowy.h"

PortWybierajacy::PortWybierajacy(std::unique_ptr<PortSzeregowy> szeregowy, QObject* rodzic)
    : PortSzeregowy(rodzic), szeregowy_(std::move(szeregowy)) {
    if (szeregowy_)
        przylacz(szeregowy_);
}

PortWybierajacy::~PortWybierajacy() = default;

PortSzeregowy& PortWybierajacy::przylacz(std::unique_ptr<PortSzeregowy>& port) {
    // Taking the port out of any Qt parent leaves the unique_ptr as its only owner.
    port->setParent(nullptr);
    connect(port.get(), &PortSzeregowy::daneNadeszly, this, &PortSzeregowy::daneNadeszly);
    connect(port.get(), &PortSzeregowy::zerwany, this, &PortSzeregowy::zerwany);
    return *port;
}

bool PortWybierajacy::otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) {
    // Both ports are closed before choosing, so moving between serial and network never leaves the
    // other one open.
    zamknij();
    if (JestAdresemSieciowym(urzadzenie)) {
        if (!sieciowy_) {
            sieciowy_ = std::make_unique<PortSieciowy>();
            przylacz(sieciowy_);
        }
        biezacy_ = sieciowy_.get();
    } else {
        if (!szeregowy_) {
            szeregowy_ = std::make_unique<PortQt>();
            przylacz(szeregowy_);
        }
        biezacy_ = szeregowy_.get();
    }
    // The line's stop reaches the port that waits.
    biezacy_->ustawStop(stop());
    if (!biezacy_->otworz(urzadzenie, ustawienia))
        return false;
    // Recorded only after the chosen port really opened; a failed open returns before this.
    zapamietajOtwarte(urzadzenie);
    return true;
}

void PortWybierajacy::zamknij() {
    if (szeregowy_)
        szeregowy_->zamknij();
    if (sieciowy_)
        sieciowy_->zamknij();
}
