#pragma once
// A checker of the authority's validation rules beyond the schema, for the
// CT-e, MDF-e and correction-letter documents the fiscal tests write: the
// rules a carrier's everyday documents broke (the taker's indicator and
// group, the destination state's ICMS share and its arithmetic, the kind of
// document and its group, carried documents and their keys, the CFOP of the
// trip and of a service begun outside the issuer's state, one unloading
// state per manifest, the environment, the date of issue, the fields a
// correction letter may not touch) and the check digits of the keys, CNPJ,
// CPF and state registrations the documents carry.
// Tests only: the product refuses these documents before numbering.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace regrassefaz {

// What the document alone does not say.
struct Contexto {
    QDateTime recebimento;     // when the authority receives it; invalid: the date rule is not checked
    QStringList ufsDescarga;   // MDF-e: the consignees' states of its documents; empty: not checked
};

// One rule broken per line, "<rule>: <what>"; empty when none is.
QStringList VerificarCTe(const QByteArray& xml, const Contexto& c = {});
QStringList VerificarMDFe(const QByteArray& xml, const Contexto& c = {});
QStringList VerificarCartaCorrecao(const QByteArray& xml);
// By the document's root (CTe, MDFe, eventoCTe); other documents pass.
QStringList Verificar(const QByteArray& xml, const Contexto& c = {});
// Every document (.xml read as one) under `pasta` and its folders, each
// line prefixed with its file name; logs and the authority's returns pass.
QStringList VerificarPasta(const QString& pasta, const Contexto& c = {});

bool CNPJValido(const QString& cnpj);
bool CPFValido(const QString& cpf);
// A state registration's check digits; nullopt for a state the checker does
// not know (it knows SP, RJ, PR and RS).
std::optional<bool> IEValida(const QString& uf, const QString& ie);

}
