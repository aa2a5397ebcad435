#pragma once
// "Importar vendas (coletor de dados)": sales keyed into a portable data
// collector arrive as a fixed-column text file. A line beginning "*" opens a
// sale (client 11-14, seller 28-29, payment kind 30-31); each other line is an
// item of the last sale opened (product 1-4, quantity 5-10). Each sale
// becomes a `Vendas` row and each item a "Saída2" row of `Estoque`.
//
// The whole file is checked before anything is written; a refused line
// refuses the file, and the message lists every refused line. Then all rows
// go in one transaction, each sale's key taken from the document counter.
#include "exchange/ExportacaoContabil.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace exportacao {

struct ItemColetor {
    int linha = 0;          // line number in the file, from 1
    QString Produto;        // trimmed
    double Quantidade = 0;
};
struct VendaColetor {
    int linha = 0;
    QString Cliente, Vendedor, TpRecebimento;
    QList<ItemColetor> itens;
};
struct LinhaRecusada {
    int linha = 0;
    QString motivo;
};
struct ArquivoColetor {
    QList<VendaColetor> vendas;
    QList<LinhaRecusada> recusadas;
};

// Reads the file's bytes (Windows-1252, CR LF or LF; blank lines are
// skipped). A pure function of the bytes: it never throws, whatever they
// hold; what it cannot take is listed in `recusadas`.
ArquivoColetor LerArquivoColetor(const QByteArray& bytes);

// The message that lists the refused lines ("Linha 3: ...").
QString MensagemLinhasRecusadas(const QList<LinhaRecusada>& recusadas);

struct ResultadoColetor {
    QStringList chaves;   // the keys of the sales written, in file order
    int itens = 0;
};

// Checks the codes against the registers, then writes every row in one
// transaction: `Emissao`/`Data` = hoje, `Emissor` = emissor, `Observacoes` =
// the file's full name. Throws Erro listing the refused lines (nothing
// written) or db::Error (nothing written).
ResultadoColetor ImportarVendasColetor(db::Database& banco, const ArquivoColetor& arquivo, const QString& nomeArquivo,
                                       const QDate& hoje, const QString& emissor);

}

namespace exchange {
// Registers the routine "ImportarVendasColetor" of the main menu (file
// dialog, import into Database1, messages).
void RegistrarImportacaoColetor();
// Replaces the file dialog (tests); an empty function brings it back.
void DefinirEscolhaArquivoColetor(std::function<QString()> escolha);
}
