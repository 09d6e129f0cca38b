/*
 * Checks and parses dotted IPv4 text for the address field; the validator and ParseIPv4 share one
 * octet check, so text the validator allows fails to parse only by having fewer than four parts or
 * an empty one.
 */
#include "gui/dialogs/IPAddressEdit.h"

#include <QStringList>

#include "core/platform/Socket.h"

namespace quillon {

namespace {

// Octet texts of up to three digits whose value is at most 255; empty ones are still being typed.
bool OctetsValid(const QStringList& parts) {
    for (const QString& p : parts) {
        if (p.size() > 3) return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (!p.isEmpty() && p.toInt() > 255) return false;
    }
    return true;
}

}  // namespace

QValidator::State IPv4Validator::validate(QString& input, int& pos) const {
    (void)pos;
    const QStringList parts = input.split(QLatin1Char('.'));
    if (parts.size() > 4 || !OctetsValid(parts)) return Invalid;
    // Example: "10.0." splits into three parts that pass the octet check but do not parse, so it
    // is Intermediate and the person can keep typing.
    return ParseIPv4(input) ? Acceptable : Intermediate;
}

std::optional<std::uint32_t> ParseIPv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4 || !OctetsValid(parts)) return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& p : parts) {
        if (p.isEmpty()) return std::nullopt;
        address = (address << 8) | static_cast<std::uint32_t>(p.toUInt());
    }
    return address;
}

IPAddressEdit::IPAddressEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new IPv4Validator(this));
    setMaxLength(15);
}

void IPAddressEdit::SetAddress(std::uint32_t address) {
    setText(address == 0 ? QString() : QString::fromStdString(FormatIPv4(address)));
}

}  // namespace quillon
