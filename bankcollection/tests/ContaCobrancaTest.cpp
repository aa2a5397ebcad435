// Bank recognition from the account's description, and the nosso-número
// counter handed out inside the caller's transaction.
#include "bankcollection/Boleto.h"
#include "bankcollection/ContaCobranca.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

TEST(ContaCobranca, ReconhecimentoDoBanco)
{
    const struct { const char* descricao; Banco banco; } casos[] = {
        {"Bradesco", Banco::Bradesco},
        {"BRADESCO(TELE)", Banco::BradescoTele},
        {"Banco Itaú S.A.", Banco::Itau},
        {"BANCO ITAú S.A.", Banco::Itau},
        // The name as a clerk types it: accents, case and "S.A." aside.
        {"BANCO ITAÚ S.A.", Banco::Itau},
        {"Banco Itau S.A.", Banco::Itau},
        {"Banco Itau", Banco::Itau},
        {"banco itaú s/a", Banco::Itau},
        {"341 - Itaú Unibanco", Banco::Itau},       // the clearing code before the name
        {"3410 Conta", Banco::Nenhum},
        {"Itaú", Banco::Nenhum},
        {"Banco do Nordeste", Banco::Nordeste},
        {"Unibanco", Banco::Unibanco},
        {"Banco Real", Banco::Real},
        {"Banco do Brasil", Banco::BancoDoBrasil},
        {"Banco do Brasil S/A", Banco::BancoDoBrasil},
        {" Banco do Brasil", Banco::BancoDoBrasil},
        {"001 Banco do Brasil - ag. centro", Banco::BancoDoBrasil},
        {"Banco do Brasil - ag. centro", Banco::Nenhum},
        {"hsbc", Banco::HSBC},
        {"Caixa Econômica Federal", Banco::Caixa},
        {"CAIXA ECONOMICA FEDERAL", Banco::Caixa},
        {"CAIXA ECONÔMICA FEDERAL", Banco::Caixa},
        {"Caixa Economica", Banco::Nenhum},
        {"Sicoob", Banco::Sicoob},
        {"Banco Rural S. A.", Banco::Rural},
        {"Santander", Banco::Santander},
        {"Sicredi", Banco::Sicredi},
        {"Cooperativa SICREDI Vale", Banco::Sicredi},  // containment
        {"Banco Safra S. A.", Banco::Safra},
        {"Caixa", Banco::Nenhum},                    // the cash drawer is no bank
        {"Banco Rural SA", Banco::Rural},
        {"748 Cooperativa", Banco::Sicredi},
        {"", Banco::Nenhum},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ReconhecerBanco(QString::fromUtf8(c.descricao)), c.banco) << c.descricao;
    EXPECT_EQ(TextoReconhecimentoBanco(u"Banco Itaú S.A."_qs), u"BANCO ITAú S.A."_qs);
    EXPECT_EQ(TextoReconhecimentoBanco(u"Caixa Econômica Federal"_qs), u"CAIXA ECONôMICA FEDERAL"_qs);
}

namespace {

class ContadorNN : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"contador_nn"_qs);
        m_db.setDatabaseName(u":memory:"_qs);
        ASSERT_TRUE(m_db.open());
        Exec(u"CREATE TABLE Operacoes (Operacao VARCHAR(2) PRIMARY KEY, Descricao VARCHAR(50), "
             "Agencia VARCHAR(10), DGAgencia VARCHAR(1), CC VARCHAR(10), DGCC VARCHAR(2), NN REAL, "
             "PreImpresso VARCHAR(1), Convenio VARCHAR(20), Carteira VARCHAR(3), Carteira2 VARCHAR(1), "
             "Posto VARCHAR(2) DEFAULT '07', Cartorio VARCHAR(1), DiasProtesto INTEGER, BoletoEmpresa VARCHAR(1), "
             "SequencialCNAB INTEGER, LayoutCobranca VARCHAR(15))"_qs);
        Exec(u"INSERT INTO Operacoes (Operacao, Descricao, Agencia, CC, NN, PreImpresso, Convenio, Carteira) "
             "VALUES ('02', 'Banco do Brasil', '2145', '5451442', 1, 'F', '2354187', '17')"_qs);
        Exec(u"INSERT INTO Operacoes (Operacao, Descricao, Agencia, CC, NN, PreImpresso, Convenio, Carteira) "
             "VALUES ('03', 'Banco Inter', '0001', '123', 40, 'F', '', '1')"_qs);
        Exec(u"INSERT INTO Operacoes (Operacao, Descricao, Agencia, CC, DGCC, NN, PreImpresso, Convenio, Carteira, Posto) "
             "VALUES ('04', 'Sicredi', '0165', '06238', '', NULL, 'F', '06238', '1', NULL)"_qs);
    }

    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"contador_nn"_qs);
    }

    void Exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    double NN(const QString& operacao)
    {
        QSqlQuery q(m_db);
        q.prepare(u"SELECT NN FROM Operacoes WHERE Operacao = ?"_qs);
        q.addBindValue(operacao);
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toDouble();
    }

    ContaCobranca Conta(const QString& operacao)
    {
        auto c = LerContaCobranca(m_db, operacao);
        EXPECT_TRUE(c.has_value());
        return c.value_or(ContaCobranca());
    }

    QSqlDatabase m_db;
    const Currency m_valor = Currency::fromCents(18172);
    const QDate m_vencimento{2017, 8, 10};
};

TEST_F(ContadorNN, LeAContaEOPostoPadrao)
{
    const ContaCobranca bb = Conta(u"02"_qs);
    EXPECT_EQ(bb.Descricao, u"Banco do Brasil"_qs);
    EXPECT_EQ(bb.Convenio, u"2354187"_qs);
    EXPECT_EQ(bb.NN, 1);
    EXPECT_EQ(bb.Posto, u"07"_qs);      // column default
    const ContaCobranca sicredi = Conta(u"04"_qs);
    EXPECT_EQ(sicredi.Posto, u"07"_qs); // null in a row written before the column
    EXPECT_EQ(sicredi.NN, 0);
    QString erro;
    EXPECT_FALSE(LerContaCobranca(m_db, u"99"_qs, &erro).has_value());
    EXPECT_EQ(erro, u"Conta de cobrança 99 não encontrada."_qs);
}

TEST_F(ContadorNN, NumeroNovoAvancaUmaVezReimpressaoNaoAvanca)
{
    const ContaCobranca conta = Conta(u"02"_qs);
    const TituloBoleto novo{QString(), QString(), QDate(2017, 7, 10), m_vencimento};

    ASSERT_TRUE(m_db.transaction());
    const DadosBoleto d = GerarBoleto(m_db, conta, novo, m_valor, m_vencimento);
    ASSERT_TRUE(m_db.commit());
    ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
    EXPECT_TRUE(d.NumeroNovo);
    EXPECT_EQ(d.NossoNumero, u"0000000001"_qs);
    EXPECT_EQ(NN(u"02"_qs), 2);

    // Reprint: same account, stored number kept, counter untouched.
    const TituloBoleto impresso{u"02"_qs, d.NossoNumero, novo.Emissao, novo.Vencimento};
    const DadosBoleto r = GerarBoleto(m_db, Conta(u"02"_qs), impresso, m_valor, m_vencimento);
    EXPECT_FALSE(r.NumeroNovo);
    EXPECT_EQ(r.CodigoBarras, d.CodigoBarras);
    EXPECT_EQ(NN(u"02"_qs), 2);

    // Another bearer before: a new number from this account.
    const TituloBoleto deOutra{u"05"_qs, u"0000000001"_qs, novo.Emissao, novo.Vencimento};
    const DadosBoleto n = GerarBoleto(m_db, Conta(u"02"_qs), deOutra, m_valor, m_vencimento);
    EXPECT_EQ(n.NossoNumero, u"0000000002"_qs);
    EXPECT_EQ(NN(u"02"_qs), 3);
}

TEST_F(ContadorNN, UsaOContadorDoBancoNaoOdaLeituraAntiga)
{
    // The caller's copy of the row is old: another workstation took numbers since.
    const ContaCobranca antiga = Conta(u"02"_qs);
    Exec(u"UPDATE Operacoes SET NN = 7 WHERE Operacao = '02'"_qs);
    const DadosBoleto d = GerarBoleto(m_db, antiga, TituloBoleto{QString(), QString(), QDate(2017, 7, 10), m_vencimento},
                                      m_valor, m_vencimento);
    EXPECT_EQ(d.NossoNumero, u"0000000007"_qs);
    EXPECT_EQ(NN(u"02"_qs), 8);
}

TEST_F(ContadorNN, RecusaNaoTocaNoContador)
{
    const TituloBoleto novo{QString(), QString(), QDate(2017, 7, 10), m_vencimento};
    const DadosBoleto inter = GerarBoleto(m_db, Conta(u"03"_qs), novo, m_valor, m_vencimento);
    // The account named as typed, and the banks a slip is printed for.
    EXPECT_EQ(inter.Erro, u"Banco não suportado para boleto: Banco Inter. Bancos aceitos: BRADESCO, BANCO ITAú S.A., "
                          "BANCO DO NORDESTE, UNIBANCO, BANCO REAL, BANCO DO BRASIL, HSBC, CAIXA ECONôMICA FEDERAL, "
                          "SICOOB, BANCO RURAL S. A., SANTANDER, SICREDI."_qs);
    EXPECT_EQ(NN(u"03"_qs), 40);

    ContaCobranca ruim = Conta(u"02"_qs);
    ruim.Carteira = u"1"_qs;   // Banco do Brasil needs two characters here
    const DadosBoleto d = GerarBoleto(m_db, ruim, novo, m_valor, m_vencimento);
    EXPECT_FALSE(d.Erro.isEmpty());
    EXPECT_EQ(NN(u"02"_qs), 1);

    const DadosBoleto caro = GerarBoleto(m_db, Conta(u"02"_qs), novo, Currency::fromInt(100000000), m_vencimento);
    EXPECT_FALSE(caro.Erro.isEmpty());
    EXPECT_EQ(NN(u"02"_qs), 1);
}

TEST_F(ContadorNN, CompararETrocar)
{
    QString erro;
    EXPECT_FALSE(AvancarContadorNN(m_db, u"02"_qs, 5, &erro));   // holds 1, not 5
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(NN(u"02"_qs), 1);
    EXPECT_TRUE(AvancarContadorNN(m_db, u"02"_qs, 1, &erro));
    EXPECT_EQ(NN(u"02"_qs), 2);
    // A null counter counts as 0.
    EXPECT_TRUE(AvancarContadorNN(m_db, u"04"_qs, 0, &erro));
    EXPECT_EQ(NN(u"04"_qs), 1);
    // A description with a quote is only data.
    EXPECT_FALSE(AvancarContadorNN(m_db, u"0' OR '1'='1"_qs, 2, &erro));
    EXPECT_EQ(NN(u"02"_qs), 2);
}

TEST_F(ContadorNN, DesfazerATransacaoDevolveONumero)
{
    const TituloBoleto novo{QString(), QString(), QDate(2017, 7, 10), m_vencimento};
    ASSERT_TRUE(m_db.transaction());
    const DadosBoleto d = GerarBoleto(m_db, Conta(u"02"_qs), novo, m_valor, m_vencimento);
    ASSERT_TRUE(d.Erro.isEmpty());
    EXPECT_EQ(NN(u"02"_qs), 2);
    ASSERT_TRUE(m_db.rollback());
    EXPECT_EQ(NN(u"02"_qs), 1);
}

}  // namespace
