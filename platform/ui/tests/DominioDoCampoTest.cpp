// Every kind of number column against the values at the edge of its
// domain: its largest value, one unit of its last place above it, a
// negative, one place more than it keeps. Each is given the way a value
// reaches a row: typed into a bound box, typed into a cell of either grid,
// set by code (a computed or copied value) and written by a statement of
// its own. What the domain holds is stored and read back as it was given;
// what it does not is refused with one message naming the value and the
// field's caption (the column, for a statement), and nothing is written.
// On SQLite and on Firebird.
#include "platform/db/MemoryDataset.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

const db::TableDef& tabelaDominios()
{
    static const db::TableDef& t = db::Schema::add(db::TableDef("DominiosCampo")
                                                       .text("Codigo", 5)
                                                       .money("Valor")                                  // cents, a sign
                                                       .money("Preco").places(4).withoutSign()          // a unit price
                                                       .real("Peso").withoutSign()                      // a weight
                                                       .real("Quantidade").places(3).withoutSign()      // a quantity received
                                                       .real("Saldo")                                   // a real, a sign
                                                       .real("Aliquota").percentage(2)                  // a tax rate
                                                       .real("Reducao").percentage()                    // a percentage as typed
                                                       .integer("Volumes")                              // whole, a sign
                                                       .primaryKey({"Codigo"}));
    return t;
}

struct Coluna {
    const char* nome;
    const char* rotulo;   // the caption the clerk knows it by
};
const Coluna kColunas[] = {{"Valor", "Valor"},       {"Preco", "Preço unit."}, {"Peso", "Peso"},
                           {"Quantidade", "Qtd."},   {"Saldo", "Saldo"},       {"Aliquota", "Alíq."},
                           {"Reducao", "Redução"},   {"Volumes", "Vol."}};

enum class Via { Codigo, Caixa, Grade, DBGrid, Instrucao };
const char* nomeVia(Via v)
{
    switch (v) {
    case Via::Codigo: return "código";
    case Via::Caixa: return "caixa ligada";
    case Via::Grade: return "célula da grade";
    case Via::DBGrid: return "célula da grade de consulta";
    case Via::Instrucao: return "instrução";
    }
    return "";
}

// The values at the edge of a domain, as exact numbers.
struct Borda {
    const char* nome;
    std::optional<Exact> valor;   // none: the domain has no such value (a real of any places)
    bool cabe;
};

QList<Borda> bordas(const formato::CampoNumero& c)
{
    const bool inteiro = c.tipo == formato::CampoNumero::Tipo::Inteiro;
    const Exact maior = formato::MaiorValor(c);
    // One unit of the largest's last place: what takes it to the next power of ten.
    Exact teto(1);
    while (teto <= maior) teto *= 10;
    const Exact unidade = inteiro ? Exact(1) : teto - maior;
    // The places the field keeps (-1: as many as typed).
    const int casas = inteiro ? 0 : c.tipo == formato::CampoNumero::Tipo::Dinheiro && c.casas < 0 ? 4 : c.casas;
    QList<Borda> r{{"maior", maior, true},
                   {"um acima", maior + unidade, false},
                   {"negativo", -Exact(1), c.comSinal},
                   {"menor", c.comSinal ? (inteiro ? Exact(-formato::LimiteInteiro - 1) : -maior) : Exact(), true}};
    if (inteiro && c.comSinal) r << Borda{"um abaixo do menor", Exact(-formato::LimiteInteiro - 2), false};
    if (casas >= 0) {
        Exact casaAMais = Exact::ratio(1, 10);
        for (int i = 0; i < casas; ++i) casaAMais /= 10;
        r << Borda{"uma casa a mais", Exact(1) + casaAMais, false};
    }
    return r;
}

template <class B>
class DominioDoCampo : public bancoteste::BancoEm<B> {
protected:
    void DeclararTabelas() override { tabelaDominios(); }
    void SetUp() override
    {
        bancoteste::BancoEm<B>::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped()) return;
        this->exec(QStringLiteral("INSERT INTO DominiosCampo (Codigo) VALUES ('A')"));
        t = std::make_unique<db::Table>(this->d, QStringLiteral("DominiosCampo"));
        t->Open();
        for (const Coluna& c : kColunas) t->FieldByName(QLatin1String(c.nome)).DisplayLabel = QString::fromUtf8(c.rotulo);
        fonte = std::make_unique<ui::FonteDados>(t.get(), true);
        auto* l = new QHBoxLayout(&janela);
        QList<ui::ColunaEdicao> colunas;
        for (const Coluna& c : kColunas) {
            auto* e = new ui::DBEdit(fonte.get(), QLatin1String(c.nome), &janela);
            e->setObjectName(QLatin1String(c.nome));
            l->addWidget(e);
            colunas.append({QLatin1String(c.nome), QString::fromUtf8(c.rotulo)});
        }
        grade = new ui::GradeEdicao(*t, colunas, &janela);
        l->addWidget(grade);
        QList<ui::DBGrid::Coluna> colunasConsulta;
        for (const Coluna& c : kColunas) colunasConsulta.append({QLatin1String(c.nome), QString::fromUtf8(c.rotulo)});
        consulta = new ui::DBGrid(fonte.get(), colunasConsulta, &janela);
        l->addWidget(consulta);
        janela.resize(1360, 200);
        ASSERT_TRUE(janelateste::Abrir(janela));
    }
    void TearDown() override
    {
        janela.close();
        delete grade;
        grade = nullptr;
        delete consulta;
        consulta = nullptr;
        fonte.reset();
        t.reset();
        bancoteste::BancoEm<B>::TearDown();
    }

    // The stored value of `coluna`, read by a statement of its own.
    QVariant gravado(const char* coluna)
    {
        const db::FieldType tipo = t->FieldByName(QLatin1String(coluna)).DataType();
        return db::sql::fromDb(this->d.backend(), tipo,
                               this->valor(QStringLiteral("SELECT %1 FROM DominiosCampo WHERE Codigo = 'A'").arg(QLatin1String(coluna))));
    }

    // The value of `f` that stands for `v` in the field's C++ form.
    static QVariant daColuna(const db::Field& f, const Exact& v)
    {
        switch (f.DataType()) {
        case db::FieldType::Money: return QVariant(qlonglong(v.toCurrency(4, Rounding::HalfEven).raw()));
        case db::FieldType::Integer:
        return v.denominator() == 1 ? QVariant(qlonglong(v.numerator())) : QVariant(v.toDouble());
        default: return QVariant(v.toDouble());
        }
    }

    // Gives `v` to `coluna` by `via`; true when nothing refused it.
    bool dar(Via via, const Coluna& c, const Exact& v)
    {
        respostas.limpar();
        mensagem.clear();
        db::Field& f = t->FieldByName(QLatin1String(c.nome));
        const QString texto = formato::TextoDoNumero(v);
        switch (via) {
        case Via::Codigo:
            try {
                t->Edit();
                // A computed value: an amount made by the arithmetic itself,
                // which refuses one past what an amount holds, naming the
                // field it is made for.
                f.SetValue(ParaOCampo(f.Rotulo(), [&] { return daColuna(f, v); }));
                t->Post();
                return true;
            } catch (const ErroComMensagem& e) {
                respostas.limpar();
                mensagem = e.mensagem();
                t->Cancel();
                return false;
            }
        case Via::Caixa: {
            auto* e = janela.findChild<ui::DBEdit*>(QLatin1String(c.nome));
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            janelateste::digitar(e, texto);
            QTest::keyClick(e, Qt::Key_Tab);
            QTest::qWait(5);
            const bool recusado = e->DigitacaoEmCurso();
            mensagem = respostas.ultimo();
            if (recusado) QTest::keyClick(e, Qt::Key_Escape);
            if (t->state() != db::State::Browse) {
                if (recusado) t->Cancel();
                else t->Post();
            }
            fonte->Atualizar();
            return !recusado;
        }
        case Via::DBGrid: {
            int coluna = 0;
            while (QLatin1String(kColunas[coluna].nome) != QLatin1String(c.nome)) ++coluna;
            // The cell's typing as the grid's editor hands it over.
            bool gravou = false;
            try {
                gravou = consulta->GravarCelula(0, coluna, texto);
            } catch (const std::exception& e) {
                mensagem = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
                if (t->state() != db::State::Browse) t->Cancel();
                fonte->Atualizar();
                return false;
            }
            mensagem = respostas.ultimo();
            if (t->state() != db::State::Browse) t->Cancel();
            fonte->Atualizar();
            return gravou;
        }
        case Via::Instrucao: {
            // A writer's statement binds an amount or a real as a double and
            // a whole number as one.
            const QVariant ligado = f.DataType() == db::FieldType::Integer && v.denominator() == 1
                                        ? QVariant(qlonglong(v.numerator())) : QVariant(v.toDouble());
            try {
                db::sql::exec(this->d, QStringLiteral("UPDATE DominiosCampo SET %1 = ? WHERE Codigo = 'A'").arg(QLatin1String(c.nome)),
                              {ligado});
            } catch (const ErroComMensagem& e) {
                mensagem = e.mensagem();
                return false;
            }
            try {
                t->Refresh();
                fonte->Atualizar();
            } catch (const std::exception& e) {
                // Stored, and the row can no longer be read: told as such,
                // and the column emptied for the next value.
                mensagem = QStringLiteral("gravado, ilegível: ") + QString::fromUtf8(e.what());
                db::sql::execDirect(this->d, QStringLiteral("UPDATE DominiosCampo SET %1 = NULL WHERE Codigo = 'A'").arg(QLatin1String(c.nome)));
                t->Refresh();
                fonte->Atualizar();
            }
            return true;
        }
        case Via::Grade: {
            int coluna = 0;
            while (QLatin1String(kColunas[coluna].nome) != QLatin1String(c.nome)) ++coluna;
            grade->setFocus();
            grade->setCurrentIndex(grade->model()->index(0, coluna));
            for (QChar ch : texto) {
                QWidget* alvo = grade->indexWidget(grade->currentIndex());
                janelateste::tecla(alvo ? alvo : grade, 0, Qt::NoModifier, QString(ch));
            }
            QWidget* editor = grade->indexWidget(grade->currentIndex());
            if (!editor) return false;
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(5);
            mensagem = respostas.ultimo();
            const bool recusado = grade->indexWidget(grade->currentIndex()) != nullptr;
            if (recusado) QTest::keyClick(grade->indexWidget(grade->currentIndex()), Qt::Key_Escape);
            if (t->state() != db::State::Browse) {
                if (recusado) t->Cancel();
                else t->Post();
            }
            fonte->Atualizar();
            return !recusado;
        }
        }
        return false;
    }

    std::unique_ptr<db::Table> t;
    std::unique_ptr<ui::FonteDados> fonte;
    QWidget janela;
    ui::GradeEdicao* grade = nullptr;
    ui::DBGrid* consulta = nullptr;
    RespostasRoteirizadas respostas;
    QString mensagem;
};

TYPED_TEST_SUITE(DominioDoCampo, bancoteste::Todos);

TYPED_TEST(DominioDoCampo, EachKindTakesItsLargestAndRefusesPastItByEveryPath)
{
    QStringList tabela;
    for (Via via : {Via::Codigo, Via::Caixa, Via::Grade, Via::DBGrid, Via::Instrucao}) {
        for (const Coluna& c : kColunas) {
            db::Field& f = this->t->FieldByName(QLatin1String(c.nome));
            for (const Borda& b : bordas(f.Dominio())) {
                if (!b.valor) continue;
                // An amount has four places at most: a fifth is a rounding of
                // the formula that makes it, before any field sees it.
                if (via == Via::Codigo && f.DataType() == db::FieldType::Money && b.valor->rounded(4, Rounding::HalfEven) != *b.valor)
                    continue;
                const QString texto = formato::TextoDoNumero(*b.valor);
                SCOPED_TRACE(std::string(nomeVia(via)) + " / " + c.nome + " / " + b.nome + " " + texto.toStdString());
                // The column holds 1 before each value.
                this->t->Edit();
                f.SetValue(this->daColuna(f, Exact(1)));
                this->t->Post();
                this->fonte->Atualizar();
                const QVariant antes = this->gravado(c.nome);

                const bool aceito = this->dar(via, c, *b.valor);
                tabela << QStringLiteral("%1\t%2\t%3 %4\t%5")
                              .arg(QString::fromUtf8(nomeVia(via)), QLatin1String(c.nome), QLatin1String(b.nome), texto,
                                   aceito ? (this->mensagem.isEmpty() ? QStringLiteral("gravado") : this->mensagem)
                                          : QStringLiteral("recusado: ") + this->mensagem);
                // A statement is held to the places its column stores (an
                // amount four, a real as given), not to those its boxes show.
                const bool cabe = b.cabe
                    || (via == Via::Instrucao && QLatin1String(b.nome) == QLatin1String("uma casa a mais")
                        && (f.DataType() == db::FieldType::Float
                            || (f.DataType() == db::FieldType::Money && f.Dominio().casas < 4)));
                EXPECT_EQ(aceito, cabe) << this->mensagem.toStdString();
                if (cabe) {
                    // Stored and read back as given, on the back-end itself.
                    EXPECT_EQ(this->gravado(c.nome), db::sql::canonical(f.DataType(), this->daColuna(f, *b.valor)));
                    continue;
                }
                // Refused with the one message, naming the value (as typed,
                // or an amount to the cent at least) and the caption; the
                // row as it was.
                EXPECT_EQ(this->gravado(c.nome), antes);
                // A statement knows its column, not a window's caption.
                const QString rotulo = via == Via::Instrucao ? QLatin1String(c.nome) : QString::fromUtf8(c.rotulo);
                const QString mostrado = (via == Via::Codigo || via == Via::Instrucao) && f.DataType() == db::FieldType::Money
                                             ? formato::TextoDoNumero(*b.valor, 2) : texto;
                EXPECT_TRUE(this->mensagem == formato::MensagemValorInvalido(mostrado, rotulo)
                            || this->mensagem == formato::MensagemForaDoLimite(mostrado, rotulo))
                    << this->mensagem.toStdString();
            }
        }
    }
    if (const char* saida = std::getenv("PRADOMERIS_TABELA_CASOS")) {
        QFile arq(QString::fromLocal8Bit(saida) + (TypeParam::tipo == db::Backend::Firebird ? QStringLiteral(".fb") : QStringLiteral(".sqlite")));
        if (arq.open(QIODevice::WriteOnly | QIODevice::Truncate)) arq.write((tabela.join(u'\n') + u'\n').toUtf8());
    }
}

// A field known on the screen by another caption than its column (a box's
// label, a grid's title): a value refused there, typed or worked out from
// what was typed, is named as the clerk sees it; an amount past the range
// raised while the row works out a value ends nothing, shows its message,
// and writes nothing.
TYPED_TEST(DominioDoCampo, ARefusalNamesTheCaptionTheWindowShows)
{
    for (const Coluna& c : kColunas) this->t->FieldByName(QLatin1String(c.nome)).DisplayLabel.clear();
    auto rotular = [&](const char* caixa, const char* texto) {
        auto* l = new QLabel(QString::fromUtf8(texto), &this->janela);
        l->setBuddy(this->janela.template findChild<ui::DBEdit*>(QLatin1String(caixa)));
        this->janela.layout()->addWidget(l);
    };
    rotular("Valor", "Total do item:");
    rotular("Peso", "&Peso bruto");
    // The line's total: the price times the quantity, in ten-thousandths,
    // or by the checked arithmetic of amounts.
    bool aritmeticaDeValores = false;
    this->t->FieldByName(QStringLiteral("Quantidade")).OnChange = [&](db::Field& q) {
        db::Dataset& ds = q.DataSet();
        const qint64 preco = ds.FieldByName(QStringLiteral("Preco")).Value().toLongLong();
        const qint64 quantidade = qint64(q.Value().toDouble());
        ds.FieldByName(QStringLiteral("Valor"))
            .SetValue(aritmeticaDeValores ? qlonglong((Currency::fromRaw(preco) * quantidade).raw()) : qlonglong(preco * quantidade));
    };
    this->t->Edit();
    this->t->FieldByName(QStringLiteral("Preco")).SetValue(qlonglong(50000000000LL) * Currency::Scale);
    this->t->FieldByName(QStringLiteral("Valor")).SetValue(qlonglong(Currency::Scale));
    this->t->Post();
    this->fonte->Atualizar();
    auto coluna = [](const char* nome) {
        int i = 0;
        while (QLatin1String(kColunas[i].nome) != QLatin1String(nome)) ++i;
        return kColunas[i];
    };
    const struct {
        Via via;
        const char* coluna;
        Exact valor;
        bool aritmetica;
        const char* mensagem;
    } casos[] = {
        {Via::Caixa, "Peso", Exact(-500), false, "'-500' não é um valor válido para Peso bruto."},
        {Via::Grade, "Preco", -Exact(1), false, "'-1' não é um valor válido para Preço unit.."},
        {Via::DBGrid, "Preco", -Exact(1), false, "'-1' não é um valor válido para Preço unit.."},
        {Via::Grade, "Aliquota", Exact(1000), false, "'1.000' não é um valor válido para Alíq.."},
        {Via::DBGrid, "Aliquota", Exact(1000), false, "'1.000' não é um valor válido para Alíq.."},
        // The quantity fits; the total it makes does not: named by the
        // box that shows the total.
        {Via::Caixa, "Quantidade", Exact(3), false, "O valor 150.000.000.000,00 passa do limite do campo Total do item."},
        // The editing grid shows the total too, under its own title.
        {Via::Grade, "Quantidade", Exact(3), false, "O valor 150.000.000.000,00 passa do limite do campo Valor."},
        {Via::DBGrid, "Quantidade", Exact(3), false, "O valor 150.000.000.000,00 passa do limite do campo Total do item."},
        {Via::DBGrid, "Quantidade", Exact(3), true, nullptr},
        {Via::Grade, "Quantidade", Exact(3), true, nullptr},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(nomeVia(k.via)) + " / " + k.coluna + (k.aritmetica ? " / aritmética" : ""));
        aritmeticaDeValores = k.aritmetica;
        const QVariant antes = this->gravado(k.coluna), totalAntes = this->gravado("Valor");
        EXPECT_FALSE(this->dar(k.via, coluna(k.coluna), k.valor));
        if (k.mensagem) EXPECT_EQ(this->mensagem, QString::fromUtf8(k.mensagem));
        else EXPECT_TRUE(this->mensagem.startsWith(QStringLiteral("O valor 150.000.000.000,00 passa do limite")))
                 << this->mensagem.toStdString();
        EXPECT_EQ(this->gravado(k.coluna), antes);
        EXPECT_EQ(this->gravado("Valor"), totalAntes);
    }
}

// A rate of the ICMS table, the weight of an NF-e, a price: the values the
// issue names, set by code, refused with the field's caption.
TYPED_TEST(DominioDoCampo, ARateAWeightAndAPriceOutOfTheirDomainAreNotStored)
{
    const struct {
        const char* coluna;
        QVariant valor;
        const char* mensagem;
    } casos[] = {
        {"Aliquota", -5.0, "'-5' não é um valor válido para Alíq.."},
        {"Aliquota", 1000.0, "O valor 1.000 passa do limite do campo Alíq.."},
        {"Aliquota", 12.345, "'12,345' não é um valor válido para Alíq.."},
        {"Peso", -500.0, "'-500' não é um valor válido para Peso."},
        {"Preco", qlonglong(-25000), "'-2,50' não é um valor válido para Preço unit.."},
        {"Quantidade", 0.0005, "'0,0005' não é um valor válido para Qtd.."},
        {"Valor", qlonglong(1000000000000000LL), "O valor 100.000.000.000,00 passa do limite do campo Valor."},
        {"Valor", qlonglong(1005), "'0,1005' não é um valor válido para Valor."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.valor.toString().toStdString());
        this->t->Edit();
        try {
            this->t->FieldByName(QLatin1String(c.coluna)).SetValue(c.valor);
            ADD_FAILURE() << "aceito";
        } catch (const db::ForaDoDominio& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        this->t->Cancel();
        EXPECT_TRUE(this->gravado(c.coluna).isNull());
    }
    // A default the domain does not hold is refused when the row starts.
    db::MemoryDataset m;
    m.AddField(QStringLiteral("Peso"), formato::Real(-1), -1.0);
    m.CreateDataSet();
    EXPECT_THROW(m.Insert(), db::ForaDoDominio);
}

}
