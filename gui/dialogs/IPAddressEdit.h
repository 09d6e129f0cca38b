// An IPv4 address field: it takes at most four decimal octets of 0..255, separated by dots.
#pragma once

#include <cstdint>
#include <optional>

#include <QLineEdit>
#include <QValidator>

namespace quillon {

class IPv4Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The four octets of text ("10.0.0.1"), the first in the high byte; none unless all four are
// there.
std::optional<std::uint32_t> ParseIPv4(const QString& text);

class IPAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IPAddressEdit(QWidget* parent = nullptr);
    // None while fewer than four octets are typed.
    std::optional<std::uint32_t> Address() const { return ParseIPv4(text()); }
    // 0 shows an empty field, as for a new queue.
    void SetAddress(std::uint32_t address);
};

}  // namespace quillon
