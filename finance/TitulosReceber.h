#pragma once
// The rows of the eight lists of "Títulos a receber / recebidos": the
// receivable titles open by due or issue date, by client, as a continuous
// list, the returned cheques, all titles of the days that have an open
// title (complete and total forms) and the titles received in a period,
// each with the computed columns its layout prints (days late, interest,
// the "PP" flag in words). Restrictions are bound values of fixed
// conditions.
#include "finance/TitulosRelatorio.h"

namespace finance::titulosreceber {

// "Tipo de relatório", in the list's (sorted) order.
inline const QString ChequesDevolvidos = QStringLiteral("Cheques devolvidos");
inline const QString Cliente = QStringLiteral("Cliente");
inline const QString Emissao = QStringLiteral("Emissão");
inline const QString Recebido = QStringLiteral("Recebido");
inline const QString Total = QStringLiteral("Total (vencimento)");
inline const QString Vencimento = QStringLiteral("Vencimento");
inline const QString Completo = QStringLiteral("Vencimento (completo)");
inline const QString Continuo = QStringLiteral("Vencimento (contínuo)");
QStringList Ordens();

// Which restrictions a list applies.
struct Aplica {
    bool grupo = true, portador = true, cliente = false, vendedor = false, uf = false;
};
Aplica Restricoes(const QString& ordem);

struct Filtros {
    QDate inicio, fim;
    QDate hoje = QDate::currentDate();
    QString grupo, portador, cliente, vendedor, uf;   // codes (UF itself); empty: all
    qint64 execucao = 0;   // the run's days in `Datas` (complete and total forms)
    bool nf78 = false;     // "Recebido" by document first
};

// The rows of list `ordem`. Fields: Chave2, Chave, Cliente, Nome, Fone,
// Contato, Taxa, Emissao, Vencimento, Recebimento, Documento, Valor
// (Currency), Cheque, PP, Origem, NossoNumero, ObservacaoBaixa,
// DescricaoRecebimento, Sigla, DescricaoPortador, Pedido, ICMSubstValor
// (Currency), NomeVendedor; then Atraso (days), Juros, ValorJuros (value
// plus interest), ValorPP ("Sim"/"Não", or "DP"/"CD" in the continuous
// list and the returned cheques), AtrasoImpresso (the delay column as the
// layout prints it), JurosAtrasado (value plus interest of a late title,
// else 0), NomeImpresso and NossoNumeroImpresso (received titles).
// Throws db::Error.
report::MemoryDataSource Ler(db::Database& banco, const QString& ordem, const Filtros& f);

// The last 11 characters of a longer bank number.
QString NossoNumeroCurto(const QString& n);
// The delay of a received title: 0 when received on or before the due
// date, else the days from the due date to the receipt.
int AtrasoRecebido(const QDate& vencimento, const QDate& recebimento);

}
