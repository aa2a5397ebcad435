#pragma once
// The counter sale's text printouts: the 54-column receipt of a closed sale,
// the 135-column receipt of a pending sale, the 58-column receipt, the
// reprint of a stored sale and the payment booklet. Each writer is a plain
// function from the data it prints to the lines of the printout, so the
// windows only gather the data and choose the port; every text goes through
// the 16-pair accent table of the ImpressaoTexto they are given.
#include "core/ImpressaoTexto.h"
#include "core/Numeracao.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace sales {

namespace msgcomprovante {
inline const QString InsiraCarne = QStringLiteral("Insira o carnê na impressora");
}

// The company row's texts the receipts print.
struct EmpresaComprovante {
    QString RazaoSocial, Endereco, Bairro, Cidade, UF, Fone, Email, CGC, Inscricao, Mensagem;
};
// Reads the (first) company row; an empty table gives empty texts. Throws db::Error.
EmpresaComprovante LerEmpresaComprovante(db::Database& banco);

// One line of a receipt: `qtd` as stored (exits negative), the unit price.
struct ItemComprovante {
    QString produto, descricao;
    double qtd = 0;
    Currency preco;
};

struct ClienteComprovante {
    QString codigo, nome, fantasia, endereco, bairro, cidade, uf, fone, cgc, inscricao;
};

// The lines of one sale (`Estoque.Chave1` = `chave`, exits), lines of one
// product at one price on one day merged, with the client and the seller of
// the sale read through outer joins: a sale without client still lists its
// lines, and no other sale's lines ever appear.
struct VendaComprovante {
    QList<ItemComprovante> itens;
    ClienteComprovante cliente;
    QString vendedor;
};
VendaComprovante LerVendaComprovante(db::Database& banco, const QString& chave);

// The closed sale's receipt (54 and 58 columns) and the reprint.
struct DadosCupom {
    QString chave;
    QString vendedor;         // the seller's name shown
    QString cliente;          // the client's name shown; empty: no client line
    QList<ItemComprovante> itens;
    double percentual = 0;    // discount percentage as typed (12.5)
    Currency desconto;        // money discount
    Currency dinheiro, cheques, cartoes, troco;
    QString tipo = QStringLiteral("1");   // 58 columns: "2" prints no change and ends with FF
    QDateTime agora;
};
void LayoutCupom54(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupom& d);
void LayoutCupom58(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupom& d);
// Reprint: no discount lines, no change, no time.
void LayoutReimpressao58(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupom& d);

// The pending sale's receipt: `copias` copies in one printout (none with
// 0), paged every `qtdLinhas` item lines with the counter carried from copy
// to copy.
struct DadosCupomPendencia {
    QString chave;
    VendaComprovante venda;
    int copias = 1;
    int qtdLinhas = 0;
    QDateTime agora;
};
void LayoutCupomPendencia(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupomPendencia& d);

// One instalment of the payment booklet (13 lines).
struct ParcelaCarne {
    QString documento;
    QDate vencimento;
    Currency valor;
};
void LayoutParcelaCarne(ImpressaoTexto& t, const QString& cliente, const ParcelaCarne& p);
// The booklet on one port kept open across the questions: `antesDaParcela`
// runs before each instalment (the window shows "Insira o carnê na
// impressora"). true when the whole booklet went out.
bool ImprimirCarne(const QString& porta, const textprint::MapaPortas* portas, const QString& cliente, const QList<ParcelaCarne>& parcelas,
                   const std::function<void()>& antesDaParcela);
// The instalments (`CAReceber.Chave2`, in the given order) and the client's name.
QList<ParcelaCarne> LerParcelasCarne(db::Database& banco, const QList<qint64>& ids, QString* cliente);

}
