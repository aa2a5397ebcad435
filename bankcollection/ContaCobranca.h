#pragma once
// The collection account of a title: the Operacoes row named by the title's
// Portador (its bank is recognised from the description, Bancos.h), and the
// nosso-número counter NN.
#include "bankcollection/Bancos.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The values of one Operacoes row that collection reads. The table itself is
// declared by the registrations subsystem.
struct ContaCobranca {
    QString Operacao;        // text 2, "01" is the cash drawer
    QString Descricao;       // text 50, names the bank
    QString Agencia;         // text 10, as typed
    QString DGAgencia;       // text 1
    QString CC;              // text 10, as typed
    QString DGCC;            // text 2
    qint64 NN = 0;           // next nosso número to hand out
    QString PreImpresso;     // "F": layout slip with bar code
    QString Convenio;        // text 20
    QString Carteira;        // text 3
    QString Carteira2;       // text 1
    QString Posto = u"07"_qs;  // text 2, Sicredi's posto of the beneficiary
    // What the remittance writers read.
    QString Cartorio;        // "T": titles go to the notary after DiasProtesto
    QString DiasProtesto;    // as stored; empty counts as 0
    QString BoletoEmpresa;   // text 50
    qint64 SequencialCNAB = 0;  // file number of the account's remittances
    QString LayoutCobranca;  // "CNAB240" or the bank's 400-column layout
};

// Reads the collection fields of one Operacoes row; nullopt with a message
// in *erro when the row is missing or the query fails.
std::optional<ContaCobranca> LerContaCobranca(const QSqlDatabase& db, const QString& operacao,
                                              QString* erro = nullptr);

// Advances the account's counter from `lido` to `lido` + 1, only if it still
// holds `lido` (compare and set). Runs inside the caller's transaction.
// Returns false when another workstation took the number first (read the row
// again and retry) or on a database error (message in *erro).
bool AvancarContadorNN(const QSqlDatabase& db, const QString& operacao, qint64 lido,
                       QString* erro = nullptr);
// Gives back a number taken by AvancarContadorNN: the counter goes from
// `tomado` + 1 back to `tomado`, only if it still holds `tomado` + 1, so a
// number another workstation took after ours is never handed out twice.
// False when the counter moved on meanwhile or on a database error (message
// in *erro).
bool DevolverContadorNN(const QSqlDatabase& db, const QString& operacao, qint64 tomado,
                        QString* erro = nullptr);
