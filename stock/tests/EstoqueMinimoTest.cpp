// "Criar estoque mínimo": the consumption of a period per day times the
// replenishment time, on every back-end, and its dialog as a clerk uses it.
#include "core/UDataModule1.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/EstoqueMinimo.h"
#include "stock/TabelasEstoque.h"
#include "stock/UDias.h"
#include "stock/UParEstoqueReservado.h"
#include "core/Comandos.h"

#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {
// A picture of a window or a layout for a person to look at, when asked for.
void fotoEM(QWidget& w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    w.show();
    w.grab().save(pasta + QStringLiteral("/83-") + QString::fromLatin1(nome) + QStringLiteral(".png"));
}
}

template <class B>
class EstoqueMinimo : public coreteste::BancoAplicacao<B> {
protected:
    EstoqueMinimo() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}) {}
    void produto(const char* codigo, int ressuprimento, QVariant minimo = 99.0)
    {
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", codigo}, {"Descricao", codigo},
                                                        {"Ressuprimento", ressuprimento}, {"Minimo", minimo}});
    }
    void mov(const char* produto, const char* tipo, double q, const QDateTime& data, const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "X"}, {"Produto", produto}, {"Tipo", QString::fromUtf8(tipo)},
                                                  {"Quantidade", q}, {"Data", data}, {"Cancelado", cancelado}});
    }
    QVariant minimo(const char* produto)
    {
        return this->valor(QStringLiteral("SELECT Minimo FROM Cad_Produtos WHERE Produto = ?"), {produto});
    }
    static QDateTime dia(int d, int h = 0) { return QDateTime(QDate(2026, 3, d), QTime(h, 0)); }
};
TYPED_TEST_SUITE(EstoqueMinimo, Todos);

TYPED_TEST(EstoqueMinimo, ConsumptionPerDayTimesReplenishment)
{
    // 90 sold over 30 days, 10 days to replenish: 30.
    this->produto("A", 10);
    this->mov("A", "Saída", -40, this->dia(1));
    this->mov("A", "Saída2", -30, this->dia(15, 10));
    this->mov("A", "ProduçãoV", -15, this->dia(30, 23));   // the last day counts whatever its hour
    this->mov("A", "Produção", -5, this->dia(20));        // raw material consumed
    // Never counted: cancelled rows, entries (even of production), other
    // types, and rows outside the period.
    this->mov("A", "Saída", -100, this->dia(10), "T");
    this->mov("A", "Produção", 50, this->dia(10));
    this->mov("A", "Entrada", -7, this->dia(10));
    this->mov("A", "Fração", -7, this->dia(10));
    this->mov("A", "Saída", -1000, QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
    this->mov("A", "Saída", -1000, QDateTime(QDate(2026, 2, 28), QTime(23, 0)));
    // Halves round away from zero: 1 unit a day, 2.5 days -> 3 (2 * 1.25).
    this->produto("B", 5);
    this->mov("B", "Saída", -15, this->dia(3));
    // No consumption in the period: empty, also where a value was stored.
    this->produto("C", 10, 12.0);
    this->mov("C", "Saída", 3, this->dia(3));
    // No replenishment time: empty.
    this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "D"}, {"Descricao", "D"}, {"Minimo", 4.0}});
    this->mov("D", "Saída", -3, this->dia(3));

    estoqueminimo::Recalcular(this->d, QDate(2026, 3, 1), QDate(2026, 3, 30));
    EXPECT_DOUBLE_EQ(this->minimo("A").toDouble(), 30);
    EXPECT_DOUBLE_EQ(this->minimo("B").toDouble(), 3);
    EXPECT_TRUE(this->minimo("C").isNull());
    EXPECT_TRUE(this->minimo("D").isNull());
}

TYPED_TEST(EstoqueMinimo, OneDayDividesByOneAndAReversedPeriodIsRefused)
{
    this->produto("A", 3);
    this->mov("A", "Saída", -7, this->dia(5, 18));
    this->mov("A", "Saída", -7, this->dia(6));
    EXPECT_EQ(estoqueminimo::Dias(QDate(2026, 3, 5), QDate(2026, 3, 5)), 1);
    estoqueminimo::Recalcular(this->d, QDate(2026, 3, 5), QDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(this->minimo("A").toDouble(), 21);

    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Minimo = 8"));
    try {
        estoqueminimo::Recalcular(this->d, QDate(2026, 3, 6), QDate(2026, 3, 5));
        ADD_FAILURE() << "período invertido aceito";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), estoqueminimo::MensagemPeriodoInvalido);
    }
    EXPECT_DOUBLE_EQ(this->minimo("A").toDouble(), 8);
}

TYPED_TEST(EstoqueMinimo, DialogAsksFirstRefusesAReversedPeriodAndReopensTheProducts)
{
    this->produto("A", 10);
    this->mov("A", "Saída", -2, QDateTime(QDate::currentDate(), QTime(9, 0)));
    TDataModule1& dm = this->modulo();
    dm.TProdutos.Open();
    RespostasRoteirizadas r;
    {
        TFDias w(this->d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Parâmetros"));
        EXPECT_EQ(w.DTPInicio->date(), QDate::currentDate());
        fotoEM(w, "criar-estoque-minimo");
        // Final before initial: the message, nothing written, the window stays with the dates typed.
        w.DTPInicio->setDate(QDate::currentDate().addDays(1));
        w.BitBtn1->click();
        EXPECT_EQ(r.ultimo(), estoqueminimo::MensagemPeriodoInvalido);
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.DTPInicio->date(), QDate::currentDate().addDays(1));
        EXPECT_DOUBLE_EQ(this->minimo("A").toDouble(), 99);
        // "Não" to the question: nothing changes.
        w.DTPInicio->setDate(QDate::currentDate());
        r.responder(ui::Botao::Nao);
        w.BitBtn1->click();
        EXPECT_EQ(r.ultimo(), estoqueminimo::PerguntaRecalcular);
        EXPECT_DOUBLE_EQ(this->minimo("A").toDouble(), 99);
        EXPECT_EQ(w.result(), 0);
        // "Sim": rewritten, the success message, the window closes.
        r.responder(ui::Botao::Sim);
        w.BitBtn1->click();
        EXPECT_EQ(r.ultimo(), estoqueminimo::MensagemSucesso);
        EXPECT_DOUBLE_EQ(this->minimo("A").toDouble(), 20);
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    EXPECT_TRUE(dm.TProdutos.Active());
}

TEST(EstoqueMinimoComandos, TheMenuCommandsOpenTheirWindows)
{
    coreteste::ComandosRegistrados registro(
        [] {
            estoqueminimo::RegistrarJanela();
            estoquefiscal::RegistrarJanelas();
        },
        {QStringLiteral("TFDias"), QStringLiteral("TFParEstoqueReservado"), QStringLiteral("TFPar_TotalEntradas")});
    for (const char* nome : {"TFDias", "TFParEstoqueReservado", "TFPar_TotalEntradas"})
        EXPECT_TRUE(comandos::Registrado(QString::fromLatin1(nome))) << nome;
}
