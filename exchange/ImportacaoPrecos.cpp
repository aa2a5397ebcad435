#include "exchange/ImportacaoPrecos.h"

#include "core/Rotinas.h"
#include "platform/base/Caracteres.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace exportacao {

namespace {

// Column numbers of the layouts (A = 1).
constexpr int ColB = 2, ColC = 3, ColD = 4, ColE = 5, ColF = 6, ColG = 7, ColH = 8, ColI = 9, ColL = 12;

// Amounts the register's money columns hold (NUMERIC(18,4)).
constexpr double LimiteValorPreco = 1e13;

// A description matches the register on its first 50 characters.
constexpr int TamanhoDescricaoComparada = 50;

int larguraProduto(const char* campo, int padrao)
{
    const db::TableDef* t = db::Schema::find(QStringLiteral("Cad_Produtos"));
    const db::ColumnDef* c = t ? t->column(QLatin1String(campo)) : nullptr;
    return c && c->size > 0 ? c->size : padrao;
}

// What a checked cell holds.
struct NumeroLido {
    bool vazio = false;
    std::optional<double> valor;   // nullopt: not a number
};

NumeroLido lerNumeroPreco(const office::Planilha& p, int linha, int coluna, bool semPorcento)
{
    NumeroLido n;
    const QString texto = p.texto(linha, coluna).trimmed();
    if (texto.isEmpty()) {
        n.vazio = true;
        return n;
    }
    if (p.numero(linha, coluna)) {
        bool ok = false;
        const double d = texto.toDouble(&ok);
        if (ok && std::isfinite(d)) n.valor = d;
        return n;
    }
    // Typed as text: thousands points out, the comma is the decimal separator.
    QString t = RetiraPontos(texto);
    if (semPorcento) t.remove(QLatin1Char('%'));
    t = t.trimmed();
    static const QRegularExpression formato(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    if (!formato.match(t).hasMatch()) return n;
    bool ok = false;
    const double d = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && std::isfinite(d)) n.valor = d;
    return n;
}

class LeitorLinha {
public:
    LeitorLinha(const office::Planilha& p, int linha, QList<CelulaRecusada>& recusadas)
        : m_p(p), m_linha(linha), m_recusadas(recusadas)
    {
    }

    void recusar(int coluna, const QString& motivo)
    {
        m_recusadas.append({m_linha, office::LetrasColuna(coluna), motivo});
        m_ok = false;
    }
    bool ok() const { return m_ok; }

    QString texto(int coluna, int largura, const QString& oque, bool obrigatorio = false)
    {
        const QString t = m_p.texto(m_linha, coluna).trimmed();
        if (obrigatorio && t.isEmpty()) recusar(coluna, QStringLiteral("%1 em branco.").arg(oque));
        else if (t.size() > largura)
            recusar(coluna, QStringLiteral("%1 com %2 caracteres; o cadastro aceita até %3.").arg(oque).arg(t.size()).arg(largura));
        return t;
    }

    // A price or cost: required.
    Currency valor(int coluna, const QString& oque)
    {
        const NumeroLido n = lerNumeroPreco(m_p, m_linha, coluna, false);
        if (n.vazio) {
            recusar(coluna, QStringLiteral("%1 em branco.").arg(oque));
            return {};
        }
        if (!n.valor) {
            recusar(coluna, QStringLiteral("%1 \"%2\" não é um número.").arg(oque, m_p.texto(m_linha, coluna).trimmed()));
            return {};
        }
        if (std::fabs(*n.valor) >= LimiteValorPreco) {
            recusar(coluna, QStringLiteral("%1 \"%2\" é grande demais.").arg(oque, m_p.texto(m_linha, coluna).trimmed()));
            return {};
        }
        return Currency::fromDouble(*n.valor);
    }

    // A number that is only checked (or the minimum): a blank cell counts as 0.
    double numero(int coluna, const QString& oque, bool semPorcento = false, bool aceitaSemIPI = false)
    {
        const QString t = m_p.texto(m_linha, coluna).trimmed();
        if (aceitaSemIPI && t.compare(QStringLiteral("S/IPI"), Qt::CaseInsensitive) == 0) return 0;
        const NumeroLido n = lerNumeroPreco(m_p, m_linha, coluna, semPorcento);
        if (n.vazio) return 0;
        if (!n.valor || std::fabs(*n.valor) >= LimiteValorPreco) {
            recusar(coluna, QStringLiteral("%1 \"%2\" não é um número%3.")
                                .arg(oque, t, aceitaSemIPI ? QStringLiteral(" nem \"S/IPI\"") : QString()));
            return 0;
        }
        return *n.valor;
    }

private:
    const office::Planilha& m_p;
    int m_linha;
    QList<CelulaRecusada>& m_recusadas;
    bool m_ok = true;
};

}

PlanilhaPrecos LerPlanilhaPrecos(const office::Planilha& planilha, ModeloPreco modelo)
{
    PlanilhaPrecos r;
    const int lProduto = larguraProduto("Produto", 30);
    const int lDescricao = larguraProduto("Descricao", 255);
    const int lCF = larguraProduto("CF", 8);
    const int lBarras = larguraProduto("CodigoBarras", 20);
    const int lAplicacao = larguraProduto("Aplicacao", 255);
    const QString codigo = QStringLiteral("Código");
    const QString preco = QStringLiteral("Preço");
    for (int linha = PrimeiraLinhaPrecos; !planilha.texto(linha, ColC).trimmed().isEmpty(); ++linha) {
        LeitorLinha c(planilha, linha, r.recusadas);
        LinhaPreco l;
        l.linha = linha;
        l.Codigo = c.texto(ColB, lProduto, codigo, true);
        l.Descricao = c.texto(ColC, lDescricao, QStringLiteral("Descrição"));
        if (modelo == ModeloPreco::Modelo1) {
            l.Preco = c.valor(ColD, preco);
            c.numero(ColE, QStringLiteral("IPI"), false, true);
            c.numero(ColF, QStringLiteral("Valor"));
            l.CodigoBarras = c.texto(ColG, lBarras, QStringLiteral("Código de barras"));
            l.CF = c.texto(ColH, lCF, QStringLiteral("Classificação fiscal"));
            l.Minimo = c.numero(ColI, QStringLiteral("Mínimo"));
        } else {
            l.Aplicacao = c.texto(ColD, lAplicacao, QStringLiteral("Aplicação"));
            l.Preco = c.valor(ColE, preco);
            c.numero(ColF, QStringLiteral("Percentual"), true);
            c.numero(ColG, QStringLiteral("IPI"), true, true);
            l.CF = c.texto(ColH, lCF, QStringLiteral("Classificação fiscal"));
            l.CodigoBarras = c.texto(ColI, lBarras, QStringLiteral("Código de barras"));
            l.Custo = c.valor(ColL, QStringLiteral("Custo"));
        }
        if (c.ok()) r.linhas.append(l);
    }
    return r;
}

PlanilhaPrecos LerArquivoPrecos(const QString& caminho, ModeloPreco modelo)
{
    QString erro;
    const office::Planilha p = office::LerPlanilha(caminho, &erro);
    if (!erro.isEmpty()) {
        PlanilhaPrecos r;
        r.erro = erro;
        return r;
    }
    return LerPlanilhaPrecos(p, modelo);
}

QString MensagemPlanilhaRecusada(const QList<CelulaRecusada>& recusadas)
{
    QString m = QStringLiteral("A planilha não foi importada: nenhum produto foi alterado.\n\nCélulas recusadas:");
    // A long list shows its beginning; the count says how many there are.
    constexpr int mostradas = 40;
    for (int i = 0; i < recusadas.size() && i < mostradas; ++i)
        m += QStringLiteral("\nLinha %1, coluna %2: %3").arg(recusadas[i].linha).arg(recusadas[i].coluna, recusadas[i].motivo);
    if (recusadas.size() > mostradas)
        m += QStringLiteral("\n... e mais %1 células.").arg(recusadas.size() - mostradas);
    return m;
}

namespace {

// A text as the back-end compares it with "=": the servers pad the shorter
// side with blanks, so trailing blanks do not count there; SQLite compares
// the texts as they are.
QString comparado(db::Backend b, QString s)
{
    if (b == db::Backend::SQLite) return s;
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

// A register row as the import matches it: by reference and the first
// characters of the description.
QString chaveCasamento(db::Backend b, const QString& referencia, const QString& descricao)
{
    return comparado(b, referencia) + QChar(0x1f) + comparado(b, descricao.left(TamanhoDescricaoComparada));
}

struct ProdutoCadastrado {
    QString produto;
    // Among the rows of the shared product dataset (goods, not the
    // placeholder "0000"): the rows the import may edit.
    bool editavel = false;
};

bool editavel(db::Backend b, const QString& produto, const QVariant& servico)
{
    return !servico.isNull() && comparado(b, servico.toString()) == u"F" && comparado(b, produto) != u"0000";
}

// What the import needs of the register, read once: the first product (by
// code) of each reference and description the sheet names, and the
// description of every product whose code is one of the sheet's codes.
struct Cadastro {
    QHash<QString, ProdutoCadastrado> porChave;
    QHash<QString, QString> descricaoPorCodigo;
};

Cadastro lerCadastro(db::Database& banco, const QList<LinhaPreco>& linhas)
{
    const db::Backend b = banco.backend();
    QSet<QString> codigos;
    for (const LinhaPreco& l : linhas) codigos.insert(comparado(b, l.Codigo));
    Cadastro c;
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Produto, Referencia, Descricao, Servico FROM Cad_Produtos ORDER BY Produto"));
    const QList<db::FieldType> tipos(4, db::FieldType::Text);
    QVector<QVariant> v;
    while (db::sql::nextRow(*q, b, tipos, v)) {
        const QString produto = v[0].toString();
        if (codigos.contains(comparado(b, produto))) c.descricaoPorCodigo.insert(comparado(b, produto), v[2].toString());
        if (v[1].isNull() || v[2].isNull() || !codigos.contains(comparado(b, v[1].toString()))) continue;
        const QString chave = chaveCasamento(b, v[1].toString(), v[2].toString());
        if (!c.porChave.contains(chave)) c.porChave.insert(chave, {produto, editavel(b, produto, v[3])});
    }
    return c;
}

// The substring of a text column, cut to `largura` characters.
QString recorte(db::Backend b, const QString& coluna, int largura)
{
    return b == db::Backend::SQLite ? QStringLiteral("substr(%1, 1, %2)").arg(coluna).arg(largura)
                                    : QStringLiteral("SUBSTRING(%1 FROM 1 FOR %2)").arg(coluna).arg(largura);
}

// The name a product's post copies from another register (the maker's
// trade name, the group's description), cut to the product's column; null
// when the register has no such row.
QVariant nomeCopiado(db::Database& banco, const QString& consulta, const QVariantList& valores, const char* coluna)
{
    db::sql::Statement q = db::sql::exec(banco, consulta, valores);
    if (!q->next()) {
        db::sql::checkFetch(*q);
        return db::sql::toDb(banco.backend(), db::FieldType::Text, QVariant());
    }
    const QVariant v = q->value(0);
    return v.isNull() ? db::sql::toDb(banco.backend(), db::FieldType::Text, QVariant())
                      : QVariant(v.toString().left(larguraProduto(coluna, 50)));
}

}

// The rows are written with statements of their own rather than through the
// product dataset (a lookup, a locate and a re-read of the row per sheet
// row made a list of 20,000 products take half a minute on a server); each
// statement writes what the dataset's post, with its product rules, writes
// for the same row.
ResultadoImportacaoPrecos ImportarPrecos(db::Table& produtos, const QList<LinhaPreco>& linhas, ModeloPreco modelo,
                                         const std::function<void(int, int)>& progresso)
{
    ResultadoImportacaoPrecos r;
    db::Database& banco = produtos.database();
    const db::Backend b = banco.backend();
    const int total = int(linhas.size());
    const auto texto = [b](const QString& t) { return db::sql::toDb(b, db::FieldType::Text, t); };
    const auto dinheiro = [b](Currency c) { return db::sql::toDb(b, db::FieldType::Money, qlonglong(c.raw())); };
    const QVariant nulo = texto(QString());
    const QVariant hoje = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
    const QString fornecedor = QStringLiteral("00000"), grupo = QStringLiteral("0000");
    // A new product: the sheet's columns, the import's defaults and the
    // product rules' own (state "new", in the price table, active, no
    // purchase reduction, a good, the day, the names of its maker and group).
    static const QString inclui = QStringLiteral(
        "INSERT INTO Cad_Produtos (Produto, Referencia, Descricao, CF, Unidade, Codigo, Grupo, ST, Preco_Tabela, "
        "AliquotaICMS, CodigoBarras, Custo, Aplicacao, Estado, Tabela, Inativo, ReducaoBaseCompra, Servico, "
        "Sincronizacao, DescricaoFornecedor, DescricaoGrupo) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // An edit: the sheet's columns, the state "changed", the day, the names
    // of the product's maker and group again, a blank purchase reduction as 0.
    const QString atualiza =
        QStringLiteral("UPDATE Cad_Produtos SET %1, Estado = ?, Sincronizacao = ?, "
                       "DescricaoFornecedor = (SELECT %2 FROM Cad_Fornecedores WHERE Fornecedor = Cad_Produtos.Codigo "
                       "AND Transportador = ?), "
                       "DescricaoGrupo = (SELECT %3 FROM Cad_Grupos WHERE Grupo = Cad_Produtos.Grupo), "
                       "ReducaoBaseCompra = COALESCE(ReducaoBaseCompra, 0) WHERE Produto = ?")
            .arg(modelo == ModeloPreco::Modelo1 ? QStringLiteral("Preco_Tabela = ?, Minimo = ?")
                                                : QStringLiteral("Preco_Tabela = ?, Custo = ?, Aplicacao = ?"),
                 recorte(b, QStringLiteral("Fantasia"), larguraProduto("DescricaoFornecedor", 50)),
                 recorte(b, QStringLiteral("Descricao"), larguraProduto("DescricaoGrupo", 50)));
    // A text wider than its column is refused, as the product dataset refuses it.
    const char* const colunasTexto[] = {"Produto", "Referencia", "Descricao", "CF", "CodigoBarras", "Aplicacao"};
    int larguras[std::size(colunasTexto)];
    for (size_t c = 0; c < std::size(colunasTexto); ++c) larguras[c] = larguraProduto(colunasTexto[c], 0);
    const auto largo = [&](const LinhaPreco& l, bool novo) -> QString {
        const QString* textos[] = {&l.Codigo, &l.Codigo, &l.Descricao, &l.CF, &l.CodigoBarras, &l.Aplicacao};
        for (size_t c = 0; c < std::size(colunasTexto); ++c) {
            const bool escrito = c == std::size(colunasTexto) - 1 ? modelo == ModeloPreco::Modelo2 : novo;
            if (escrito && larguras[c] > 0 && Caracteres(*textos[c]) > larguras[c])
                return QStringLiteral("O texto do campo \"%1\" passa de %2 caracteres.")
                    .arg(QLatin1String(colunasTexto[c]))
                    .arg(larguras[c]);
        }
        return {};
    };
    // Modelo 1 counts the rows it wrote, Modelo 2 every row.
    int atual = 1;
    db::Transaction t(banco);
    Cadastro cadastro = lerCadastro(banco, linhas);
    std::optional<QVariantList> nomesNovo;   // the maker's and group's names of a new product
    for (int i = 0; i < total; ++i) {
        const LinhaPreco& l = linhas[i];
        if (progresso) progresso(modelo == ModeloPreco::Modelo2 ? i + 1 : atual, total);
        const auto achado = cadastro.porChave.constFind(chaveCasamento(b, l.Codigo, l.Descricao));
        const bool novo = achado == cadastro.porChave.constEnd();
        const auto recusar = [&](const QString& motivo) { r.recusados.append({l.linha, l.Codigo, motivo}); };
        try {
            if (const QString motivo = largo(l, novo); !motivo.isEmpty()) {
                recusar(motivo);
                continue;
            }
            if (novo) {
                // The code is the new product's key: a product that already
                // has it (under another description) keeps it.
                const auto outra = cadastro.descricaoPorCodigo.constFind(comparado(b, l.Codigo));
                if (outra != cadastro.descricaoPorCodigo.constEnd()) {
                    recusar(QStringLiteral("o código já é de outro produto (\"%1\"); a descrição não confere.").arg(*outra));
                    continue;
                }
                if (!nomesNovo)
                    nomesNovo = QVariantList{
                        nomeCopiado(banco,
                                    QStringLiteral("SELECT Fantasia FROM Cad_Fornecedores WHERE Fornecedor = ? AND Transportador = ?"),
                                    {fornecedor, QStringLiteral("F")}, "DescricaoFornecedor"),
                        nomeCopiado(banco, QStringLiteral("SELECT Descricao FROM Cad_Grupos WHERE Grupo = ?"), {grupo},
                                    "DescricaoGrupo")};
                const bool modelo2 = modelo == ModeloPreco::Modelo2;
                db::sql::exec(banco, inclui,
                              {texto(l.Codigo), texto(l.Codigo), texto(l.Descricao), texto(l.CF), texto(QStringLiteral("PC")),
                               texto(fornecedor), texto(grupo), texto(QStringLiteral("000")), dinheiro(l.Preco),
                               db::sql::toDb(b, db::FieldType::Integer, 1), texto(l.CodigoBarras),
                               modelo2 ? dinheiro(l.Custo) : db::sql::toDb(b, db::FieldType::Money, QVariant()),
                               modelo2 ? texto(l.Aplicacao) : nulo, texto(QStringLiteral("1")), texto(QStringLiteral("T")),
                               texto(QStringLiteral("F")), db::sql::toDb(b, db::FieldType::Float, 0.0), texto(QStringLiteral("F")),
                               hoje, nomesNovo->at(0), nomesNovo->at(1)});
                // Later rows of the sheet find it as any other product.
                cadastro.descricaoPorCodigo.insert(comparado(b, l.Codigo), l.Descricao);
                cadastro.porChave.insert(chaveCasamento(b, l.Codigo, l.Descricao),
                                         {l.Codigo, editavel(b, l.Codigo, QStringLiteral("F"))});
                ++r.incluidos;
            } else {
                // The row found, by its key: another product may carry the
                // same reference.
                if (!achado->editavel) {
                    recusar(QStringLiteral("o produto %1 não está entre os produtos do cadastro.").arg(achado->produto));
                    continue;
                }
                QVariantList valores{dinheiro(l.Preco)};
                if (modelo == ModeloPreco::Modelo1) valores << db::sql::toDb(b, db::FieldType::Float, l.Minimo);
                else valores << dinheiro(l.Custo) << texto(l.Aplicacao);
                valores << texto(QStringLiteral("2")) << hoje << texto(QStringLiteral("F")) << texto(achado->produto);
                if (db::sql::exec(banco, atualiza, valores)->numRowsAffected() == 0) {
                    recusar(QStringLiteral("o produto %1 não está entre os produtos do cadastro.").arg(achado->produto));
                    continue;
                }
                ++r.atualizados;
            }
            ++atual;
        } catch (const db::Error& e) {
            // A conflict ends the whole run: its rows are not written.
            if (e.conflict) throw;
            recusar(e.mensagem());
        }
    }
    // Windows on the product dataset show the register as written.
    if (r.atualizados + r.incluidos > 0 && produtos.state() == db::State::Browse) produtos.Refresh();
    t.commit();
    return r;
}

QString MensagemResultadoPrecos(const ResultadoImportacaoPrecos& r)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString m = MensagemImportacaoPrecos + QStringLiteral("\n\nProdutos atualizados: %1\nProdutos incluídos: %2")
                                               .arg(br.toString(r.atualizados), br.toString(r.incluidos));
    if (!r.recusados.isEmpty()) {
        m += QStringLiteral("\n\nLinhas recusadas pelo cadastro de produtos (%1):").arg(br.toString(r.recusados.size()));
        constexpr int mostradas = 40;
        for (int i = 0; i < r.recusados.size() && i < mostradas; ++i)
            m += QStringLiteral("\nLinha %1 (código %2): %3")
                     .arg(r.recusados[i].linha)
                     .arg(r.recusados[i].codigo, r.recusados[i].motivo);
        if (r.recusados.size() > mostradas)
            m += QStringLiteral("\n... e mais %1 linhas.").arg(r.recusados.size() - mostradas);
    }
    return m;
}

}
