// The stock has one reader per table: the sales stock (`Estoque`) is summed
// only in core/SaldoEstoque.cpp and the warehouse stock
// (`EstoqueAlmoxarifado`) only in stock/SaldoAlmoxarifado.cpp, where the
// rule of the live rows and of the day is written once. A statement
// anywhere else that sums the bare quantity or volumes of either table
// over all movement kinds is a second reader, and fails here. A total of
// chosen movements (rows of one type, status or document: the sales of a
// product, the lines of a slip) is a figure of those movements, not stock,
// and stays where its report is.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString raizSomas() { return QDir(QStringLiteral(TEST_DATA_DIR "/../../..")).absolutePath(); }

// The text of the string literals of each C++ statement of `fonte` (up to
// its `;`), adjacent literals joined: an SQL statement written over several
// literals, or built with `+`, reads as one. Comments are skipped.
QStringList statementsSql(const QString& fonte)
{
    QStringList r;
    QString atual;
    bool temTexto = false;
    const qsizetype n = fonte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fonte[i];
        if (c == u'/' && i + 1 < n && fonte[i + 1] == u'/') {
            while (i < n && fonte[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && fonte[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(fonte[i] == u'*' && fonte[i + 1] == u'/')) ++i;
            ++i;
        } else if (c == u'\'') {
            // A character literal ('"', ';', '\'').
            ++i;
            while (i < n && fonte[i] != u'\'') i += fonte[i] == u'\\' ? 2 : 1;
        } else if (c == u'"') {
            ++i;
            while (i < n && fonte[i] != u'"') {
                if (fonte[i] == u'\\' && i + 1 < n) {
                    atual += fonte[i + 1] == u'n' ? QChar(u' ') : fonte[i + 1];
                    i += 2;
                } else {
                    atual += fonte[i++];
                }
            }
            temTexto = true;
        } else if (c == u';') {
            if (temTexto) r << atual;
            atual.clear();
            temTexto = false;
        }
    }
    if (temTexto) r << atual;
    return r;
}

// The SELECTs of one statement, each with its own text only: a subquery in
// parentheses is cut out of the text around it and read on its own.
QStringList consultasSql(const QString& sql)
{
    static const QRegularExpression abreConsulta(QStringLiteral("\\(\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList feitas;
    QStringList pilha{QString()};
    QList<bool> parenteses;   // true: the parenthesis opened a subquery
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'(') {
            const bool consulta = abreConsulta.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption).hasMatch();
            parenteses << consulta;
            if (consulta) {
                pilha << QString();
                continue;
            }
        } else if (c == u')' && !parenteses.isEmpty()) {
            if (parenteses.takeLast()) {
                feitas << pilha.takeLast();
                pilha.last() += QStringLiteral(" (subconsulta) ");
                continue;
            }
        }
        pilha.last() += c;
    }
    return feitas + pilha;
}

// Whether `sql` sums the stock of `Estoque` or `EstoqueAlmoxarifado`: one
// of its SELECTs reads one of them and sums a bare `Quantidade` or
// `Unidade` (also as the value of a CASE), without choosing its rows by
// type, status or document (in its conditions or in the sum's CASE; a type
// picked inside another aggregate chooses nothing).
bool somaEstoque(const QString& sql)
{
    static const QRegularExpression tabela(QStringLiteral("\\b(?:FROM|JOIN)\\s+(?:Estoque|EstoqueAlmoxarifado)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression soma(
        QStringLiteral("\\bSUM\\s*\\(\\s*(?:CASE\\b(?:(?!\\bEND\\b).)*?\\bTHEN\\s+)?(?:\\w+\\.)?(?:Quantidade|Unidade)\\s*"
                       "(?:\\)|\\bELSE\\b|\\bEND\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression outroAgregado(QStringLiteral("\\b(?:MAX|MIN|COUNT)\\s*\\(\\s*CASE\\b.*?\\bEND\\s*\\)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression movimentos(QStringLiteral("\\b(?:\\w+\\.)?(?:Tipo|Faturado|Chave1)\\s*(?:=|<>|IN\\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (QString c : consultasSql(sql)) {
        if (!tabela.match(c).hasMatch() || !soma.match(c).hasMatch()) continue;
        c.replace(outroAgregado, QStringLiteral(" "));
        if (!movimentos.match(c).hasMatch()) return true;
    }
    return false;
}
}

// What the scan reads as a stock sum, and what it leaves alone.
TEST(SomasEstoque, TheScanTellsAStockSumFromAMovementTotal)
{
    struct Caso {
        const char* nome;
        const char* fonte;
        int somas;
    };
    const Caso casos[] = {
        {"one literal", R"c(q("SELECT SUM(Quantidade) FROM Estoque WHERE Produto = ? AND Cancelado = 'F'");)c", 1},
        {"grouped, qualified, over literals",
         R"c(q(QStringLiteral("SELECT E.Produto, SUM(E.Quantidade) "
                            "FROM Estoque E WHERE E.Cancelado <> 'T' GROUP BY E.Produto"));)c", 1},
        {"volumes", R"c(q("SELECT SUM(Unidade) FROM Estoque WHERE Cancelado = 'F'");)c", 1},
        {"warehouse, as the value of a CASE",
         R"c(q("SELECT SUM(CASE WHEN Cancelado <> 'T' THEN Quantidade ELSE 0 END) FROM EstoqueAlmoxarifado");)c", 1},
        {"a correlated subquery built with +",
         R"c(s = QStringLiteral("SELECT P.Produto, (SELECT SUM(Quantidade) ") + x + QStringLiteral("FROM Estoque WHERE Cancelado = 'F')");)c",
         1},
        {"two statements, one of them a sum",
         R"c(a("SELECT Produto FROM Estoque"); b("SELECT SUM(Quantidade) FROM EstoqueAlmoxarifado");)c", 1},
        {"sales of one type", R"c(q("SELECT SUM(Estoque.Quantidade) * -1 FROM Estoque WHERE Estoque.Tipo IN (?, ?)");)c", 0},
        {"lines of a status", R"c(q("SELECT SUM(e.Quantidade) FROM Estoque e WHERE e.Faturado = ?");)c", 0},
        {"lines of a document", R"c(q("SELECT SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE Chave1 = ?");)c", 0},
        {"a value, not a quantity", R"c(q("SELECT SUM(Quantidade * Preco) FROM Estoque WHERE Cancelado = 'F'");)c", 0},
        {"another table", R"c(q("SELECT SUM(Quantidade) FROM MovimentoPedidos WHERE Cancelado = 'F'");)c", 0},
        {"a comment", "// SELECT SUM(Quantidade) FROM Estoque\nq(\"SELECT Produto FROM Estoque\");", 0},
        {"a character literal between", R"c(q("SELECT SUM(Quantidade) ", ';', "FROM Estoque");)c", 1},
        {"a stock subquery beside a typed subquery of another table",
         R"c(q("SELECT P.Produto, (SELECT SUM(Quantidade) FROM Estoque WHERE Estoque.Produto = P.Produto AND Cancelado = 'F'), "
               "(SELECT SUM(Quantidade) FROM MovimentoPedidos M WHERE M.Tipo = 'Entrada') FROM Cad_Produtos P");)c",
         1},
        {"a type picked inside another aggregate",
         R"c(q("SELECT Produto, SUM(Quantidade), MAX(CASE WHEN Tipo = ? THEN Chave2 END) FROM Estoque WHERE Cancelado = 'F'");)c",
         1},
        {"the sum's own CASE picks the type",
         R"c(q("SELECT SUM(CASE WHEN Tipo = ? THEN Quantidade ELSE 0 END) FROM Estoque WHERE Cancelado = 'F'");)c", 0},
        {"a typed subquery of the table beside a sum of another",
         R"c(q("SELECT SUM(Quantidade), (SELECT MAX(Data) FROM Estoque WHERE Tipo = ?) FROM MovimentoPedidos");)c", 0},
    };
    for (const Caso& c : casos) {
        int somas = 0;
        for (const QString& s : statementsSql(QString::fromUtf8(c.fonte))) somas += somaEstoque(s) ? 1 : 0;
        EXPECT_EQ(somas, c.somas) << c.nome;
    }
}

// No product file other than the two readers sums the stock.
TEST(SomasEstoque, OnlyTheReadersSumTheStock)
{
    const QStringList pastas = {"app", "core", "registrations", "sales", "fiscal", "receivables", "bankcollection",
                                "finance", "stock", "exchange", "tools"};
    const QSet<QString> leitores = {
        "core/SaldoEstoque.cpp",         // the sales stock
        "stock/SaldoAlmoxarifado.cpp",   // the warehouse stock
    };
    int arquivos = 0;
    for (const QString& p : pastas) {
        QDirIterator it(raizSomas() + u'/' + p, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString relativo = QDir(raizSomas()).relativeFilePath(caminho);
            if (relativo.contains(u"/tests/") || relativo.contains(u"/testsupport/") || leitores.contains(relativo)) continue;
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
            ++arquivos;
            for (const QString& s : statementsSql(QString::fromUtf8(f.readAll())))
                EXPECT_FALSE(somaEstoque(s)) << relativo.toStdString() << " soma o estoque fora do leitor: " << s.toStdString();
        }
    }
    EXPECT_GT(arquivos, 100);   // the tree was found
}
