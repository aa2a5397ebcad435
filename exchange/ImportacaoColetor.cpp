/*
 * Imports sales from a fixed-column text file into the tables Vendas and Estoque. The registered
 * routine asks for the file and reads its bytes, LerArquivoColetor turns them into sales with
 * their items, and ImportarVendasColetor checks the codes against the registers and writes the
 * rows. Both steps add to one list of refused lines, and a single entry stops the import before
 * the first insert. The inserts share one transaction, so a file goes in whole or not at all.
 */
#include "exchange/ImportacaoColetor.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/USenha.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace exportacao {

namespace {

bool quantidadeColetorValida(const QString& q)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    return re.match(q).hasMatch();
}

QString entreAspasColetor(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }

}

// A line starting with "*" opens a sale, and the lines after it are its items until the next "*".
// Nothing is thrown for a bad line: it goes to recusadas with its number and reading goes on, so
// the user sees all the refusals at once.
ArquivoColetor LerArquivoColetor(const QByteArray& bytes)
{
    ArquivoColetor a;
    // Windows-1252 has one byte per character, so after decoding the character positions are still
    // the file's columns.
    const QStringList linhas = cp1252::decode(bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QString l = linhas[i];
        // Splitting at LF leaves the CR of a CR LF ending on the line; files with a bare LF are
        // read as well.
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        // Counted from 1 and before blank lines are skipped, so the number in a message matches
        // the one a text editor shows.
        const int numero = int(i + 1);
        if (l.trimmed().isEmpty()) continue;
        if (l.startsWith(QLatin1Char('*'))) {
            VendaColetor v;
            v.linha = numero;
            // mid counts from 0, so position 10 is column 11; the seller is in columns 28 and 29
            // and the payment method in 30 and 31. A line that ends early gives empty texts, of
            // which only the client is refused.
            v.Cliente = l.mid(10, 4).trimmed();
            v.Vendedor = l.mid(27, 2).trimmed();
            v.TpRecebimento = l.mid(29, 2).trimmed();
            if (v.Cliente.isEmpty())
                a.recusadas << LinhaRecusada{numero, QStringLiteral("código do cliente em branco (colunas 11 a 14)")};
            // A sale with a blank client is kept as well: otherwise its items would join the
            // previous sale or be refused as coming before the first one.
            a.vendas << v;
            continue;
        }
        if (a.vendas.isEmpty()) {
            a.recusadas << LinhaRecusada{numero, QStringLiteral("item antes da primeira venda (linha iniciada por \"*\")")};
            continue;
        }
        ItemColetor item;
        item.linha = numero;
        item.Produto = l.left(4).trimmed();
        // The line "0123    12" gives product 0123 and quantity 12, the padding being trimmed.
        const QString quantidade = l.mid(4, 6).trimmed();
        if (item.Produto.isEmpty()) {
            a.recusadas << LinhaRecusada{numero, QStringLiteral("código do produto em branco (colunas 1 a 4)")};
        } else if (!quantidadeColetorValida(quantidade)) {
            a.recusadas << LinhaRecusada{
                numero, QStringLiteral("quantidade %1 inválida (colunas 5 a 10)").arg(entreAspasColetor(quantidade))};
        } else {
            item.Quantidade = quantidade.toDouble();
            a.vendas.last().itens << item;
        }
    }
    return a;
}

QString MensagemLinhasRecusadas(const QList<LinhaRecusada>& recusadas)
{
    QList<LinhaRecusada> ordem = recusadas;
    // Refusals found by the reader come before those of the register check, so they are out of
    // line order. The stable sort keeps several reasons for one line in the order they were found.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const LinhaRecusada& x, const LinhaRecusada& y) { return x.linha < y.linha; });
    QString m = QStringLiteral("O arquivo não foi importado: nenhuma venda foi gravada.\n\nLinhas recusadas:");
    for (const LinhaRecusada& r : ordem) m += QStringLiteral("\nLinha %1: %2").arg(r.linha).arg(r.motivo);
    return m;
}

namespace {

struct ClienteColetor {
    bool existe = false;
    QString UF, Tipo;
};
struct ProdutoColetor {
    bool existe = false;
    Currency Preco;
    double ICMS = 0, ICMS2 = 0;
    QString Referencia;
};

}

// Works in two passes: the first reads the registers and gathers refusals without writing, the
// second inserts the sales. Throws Erro with the full list when anything was refused, including by
// LerArquivoColetor; otherwise returns the keys of the new sales, in file order, and the number of
// items.
ResultadoColetor ImportarVendasColetor(db::Database& banco, const ArquivoColetor& arquivo, const QString& nomeArquivo,
                                       const QDate& hoje, const QString& emissor)
{
    const db::Backend b = banco.backend();
    // The registers, each code read once.
    QHash<QString, ClienteColetor> clientes;
    QHash<QString, ProdutoColetor> produtos;
    QHash<QString, bool> recebimentos;   // payment methods: is it a row of the register?
    QList<LinhaRecusada> recusadas = arquivo.recusadas;
    for (const VendaColetor& v : arquivo.vendas) {
        // A blank client was already refused by the reader; looking it up here would report the
        // same line twice.
        if (!v.Cliente.isEmpty() && !clientes.contains(v.Cliente)) {
            db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT UF, Tipo FROM Cad_Clientes WHERE Cliente = ?"),
                                                 {v.Cliente});
            ClienteColetor c;
            if (q->next()) c = {true, q->value(0).toString(), q->value(1).toString()};
            db::sql::checkFetch(*q);
            // A code that was not found is stored too, with existe false: it is not queried again,
            // yet each sale using it gets its own refusal.
            clientes.insert(v.Cliente, c);
        }
        if (!v.Cliente.isEmpty() && !clientes.value(v.Cliente).existe)
            recusadas << LinhaRecusada{v.linha, QStringLiteral("cliente %1 não cadastrado").arg(entreAspasColetor(v.Cliente))};
        if (!v.TpRecebimento.isEmpty() && !recebimentos.contains(v.TpRecebimento))
            recebimentos.insert(v.TpRecebimento,
                                db::sql::hasRow(banco, QStringLiteral("SELECT Faturador FROM Cad_Faturadores WHERE Faturador = ?"),
                                                {v.TpRecebimento}));
        // A blank payment method is not refused here; only a filled one must be in the register.
        if (!v.TpRecebimento.isEmpty() && !recebimentos.value(v.TpRecebimento))
            recusadas << LinhaRecusada{v.linha,
                                       QStringLiteral("recebimento %1 não cadastrado").arg(entreAspasColetor(v.TpRecebimento))};
        for (const ItemColetor& i : v.itens) {
            if (!produtos.contains(i.Produto)) {
                db::sql::Statement q = db::sql::exec(
                    banco, QStringLiteral("SELECT Preco_Tabela, ICMS, ICMS2, Referencia FROM Cad_Produtos WHERE Produto = ?"),
                    {i.Produto});
                ProdutoColetor p;
                if (q->next()) {
                    p.existe = true;
                    // A price that does not convert to a valid value becomes a default Currency,
                    // so the product is still accepted.
                    p.Preco = db::sql::fromDb(b, db::FieldType::Money, q->value(0)).isValid()
                        ? Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(0)).toLongLong())
                        : Currency();
                    p.ICMS = q->value(1).toDouble();
                    p.ICMS2 = q->value(2).toDouble();
                    p.Referencia = q->value(3).toString();
                }
                db::sql::checkFetch(*q);
                produtos.insert(i.Produto, p);
            }
            if (!produtos.value(i.Produto).existe)
                recusadas << LinhaRecusada{i.linha,
                                           QStringLiteral("produto %1 não cadastrado").arg(entreAspasColetor(i.Produto))};
        }
    }
    // The gate between the two passes: past this point the list is empty, so the maps hold an
    // existing row for each client and product of the file.
    if (!recusadas.isEmpty()) throw Erro(MensagemLinhasRecusadas(recusadas));

    QString ufEmpresa;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT UF FROM Cad_Empresa ORDER BY Empresa"));
        if (q->next()) ufEmpresa = q->value(0).toString();
        db::sql::checkFetch(*q);
    }
    const bool comLote = perfil::Ativo(41);
    // Profile 41 adds the column Lote between Produto and Quantidade. The value list built for
    // each item depends on the same flag and must keep this order, since the placeholders are
    // filled by position.
    const QString insercaoEstoque = comLote
        ? QStringLiteral("INSERT INTO Estoque(Chave1, Data, Cliente, Produto, Lote, Quantidade, Tipo, Preco, ICMS) "
                         "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        : QStringLiteral("INSERT INTO Estoque(Chave1, Data, Cliente, Produto, Quantidade, Tipo, Preco, ICMS) "
                         "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant data = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(hoje, QTime(0, 0)));
    const QString observacoes = nomeArquivo.left(255);

    ResultadoColetor r;
    db::inTransaction(banco, [&] {
        // Emptied at the start of the body, so keys and counts would not pile up if the body ran
        // more than once.
        r = {};
        for (const VendaColetor& v : arquivo.vendas) {
            // One number serves as key, document and order number of the sale, and its stock rows
            // carry it in Chave1.
            const QString chave = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Vendas"));
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Vendas(Chave, Emissao, Cliente, Emissor, Documento, Pedido, "
                                         "Observacoes, Vendedor, TpRecebimento) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {chave, data, v.Cliente, emissor.left(50), chave, chave, observacoes, v.Vendedor,
                           v.TpRecebimento});
            // Read above, the codes are checked again as they are written,
            // in the import's transaction: the payment method too, and a
            // register row another station deleted meanwhile (Referencias.h).
            db::ConferirCodigos(banco, QStringLiteral("Vendas"), {QStringLiteral("Cliente"), QStringLiteral("TpRecebimento")},
                                {v.Cliente, v.TpRecebimento});
            const ClienteColetor c = clientes.value(v.Cliente);
            const bool mesmoEstado = c.UF.toUpper() == ufEmpresa.toUpper();
            for (const ItemColetor& i : v.itens) {
                const ProdutoColetor p = produtos.value(i.Produto);
                // The first rate applies when client and company are in the same state, upper or
                // lower case aside, or when the client's Tipo is F. For a company in SP, a client
                // in RJ of another Tipo gets ICMS2.
                const double icms = mesmoEstado || c.Tipo == u"F" ? p.ICMS : p.ICMS2;
                QVariantList valores{chave, data, v.Cliente, i.Produto};
                if (comLote) valores << p.Referencia.left(10);
                // The sign is turned because a sale takes goods out of stock: 5 in the file is
                // stored as -5, and -3 as 3. The price comes from the product register, as the
                // file has none.
                valores << -i.Quantidade << QStringLiteral("Saída2")
                        << db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(p.Preco.raw()))) << icms;
                db::sql::exec(banco, insercaoEstoque, valores);
                db::ConferirCodigos(banco, QStringLiteral("Estoque"), {QStringLiteral("Produto")}, {i.Produto});
                ++r.itens;
            }
            r.chaves << chave;
        }
    });
    return r;
}

}

namespace exchange {

namespace {

// The main window's file dialog `OPColetor`: no filter, no title.
std::function<QString()>& escolhaArquivoColetor()
{
    // Created on first use, so it can be set at any point of program start. The reference returned
    // is what lets DefinirEscolhaArquivoColetor replace the stored function.
    static std::function<QString()> f;
    return f;
}

QString escolherArquivoColetor()
{
    // A stored function takes the place of the dialog; an empty one means the dialog is shown.
    if (escolhaArquivoColetor()) return escolhaArquivoColetor()();
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString());
}

void importarPedidosColetor()
{
    const QString nome = escolherArquivoColetor();
    // An empty name means the choice was cancelled, and the routine ends without a message.
    if (nome.isEmpty()) return;
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::ErroPadrao(QStringLiteral("Não foi possível abrir o arquivo \"%1\":\n%2")
                           .arg(QDir::toNativeSeparators(nome), f.errorString()));
        return;
    }
    // The whole content is taken into memory and the file closed, so it is not held open during
    // the database work.
    const QByteArray bytes = f.readAll();
    f.close();
    // A false result ends the routine, so the success message appears only after a completed
    // import. The wait cursor object lives inside the lambda and is gone before that message.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        exportacao::ImportarVendasColetor(bd::Bancos().Database1, exportacao::LerArquivoColetor(bytes),
                                          QDir::toNativeSeparators(QFileInfo(nome).absoluteFilePath()),
                                          QDate::currentDate(), UsuarioLogado());
    })) return;
    ui::ShowMessage(exportacao::MensagemSucesso);
}

}

// Passing an empty function brings the dialog back.
void DefinirEscolhaArquivoColetor(std::function<QString()> escolha) { escolhaArquivoColetor() = std::move(escolha); }

void RegistrarImportacaoColetor()
{
    comandos::RegistrarRotina(QStringLiteral("ImportarVendasColetor"), importarPedidosColetor);
}

}
