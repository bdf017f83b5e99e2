#include "driver/megatec/megatec.h"

#include <cstring>

class MegatecPrivate
{
public:
    explicit MegatecPrivate(Megatec *megatec) : q(megatec) { std::memset(&upsData, 0, sizeof upsData); }
    Megatec *q;
    UpsData upsData;
    Megatec::Clock clock;
};

Megatec::Megatec(QObject *parent) : QObject(parent), d(new MegatecPrivate(this)) {}
Megatec::~Megatec() { delete d; }
QByteArray Megatec::nextCommand() { return QByteArray(); }
int Megatec::currentCommand() const { return CmdError; }
void Megatec::setBuzzer() {}
void Megatec::setShutdown(bool, int) {}
void Megatec::setSelfTest(int, int) {}
bool Megatec::recvData(const QByteArray &) { return false; }
UpsData *Megatec::upsData() { return &d->upsData; }
void Megatec::updateStatus(quint8) {}
void Megatec::updateFaultBits(int, const quint16 *) {}
bool Megatec::isOnline() const { return false; }
void Megatec::setOnline(bool) {}
void Megatec::reset() {}
void Megatec::updateData() {}
#ifndef TOLVANE_SERVICE
QVariantMap Megatec::devData() const { return QVariantMap(); }
void Megatec::updateRatingInfo() {}
void Megatec::updateDevInfo() {}
#endif
void Megatec::setClock(const Clock &clock) { d->clock = clock; }
