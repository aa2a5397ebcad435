#pragma once
// Check digits of the Brazilian tax numbers: CPF (11 digits, people) and
// CNPJ (14 digits, companies). Clients and suppliers check what is typed
// against this one routine.
#include <QString>
#include <optional>

// The same number with its two check digits recomputed from the others;
// nullopt when the text is neither 11 nor 14 characters long ("CPF/CNPJ
// inválido" for the user). `digitos` holds digits only.
std::optional<QString> DigitosCPFCNPJ(const QString& digitos);

// Outcome of checking a typed tax number (masked or not).
enum class SituacaoCPFCNPJ {
    Vazio,          // nothing to check: empty or the mask with no digit typed
    Valido,
    DigitosErrados, // 11 or 14 digits whose check digits do not match
    TamanhoErrado,  // neither 11 nor 14 digits
};
SituacaoCPFCNPJ VerificarCPFCNPJ(const QString& texto);

inline const QString MensagemCPFCNPJInvalido = QStringLiteral("CPF/CNPJ inválido");
