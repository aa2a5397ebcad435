// "Títulos a receber" of every branch: branches as extra SQLite files reached
// through the configured branch connections, the main database on every
// back-end; the merge, the filters, the bands' running amounts and the
// refusal when a branch cannot be read.
#include "core/Comandos.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/TitulosMultiEmpresa.h"
#include "finance/UPar_TitulosAVencerVencidos.h"
#include "finance/URel_TitulosAVencerVencidos.h"
#include "platform/db/NamedConnections.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/ConexoesFiliais.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace finance::multiempresa;

// Named, not anonymous: the fixture below keeps its branches.
namespace multiempresateste {

// Fixed so that days late and interest come out the same on every run. The titles' due dates are
// counted from it, and it goes to the report as its reference date. It lies inside the period of
// filtro(), as do kHojeME minus 10 days (10 March) and plus 5 days (25 March).
const QDate kHojeME(2026, 3, 20);

// A branch database with the tables the report reads.
class FilialME {
public:
    // The file path is part of the string given to m_banco, so each branch has a different one
    // while several are open at once.
    FilialME(const QString& arquivo) : m_banco(QStringLiteral("FilialME ") + arquivo)
    {
        db::ConnectionParams p;
        p.location = arquivo;
        m_banco.configure(p);
        EXPECT_TRUE(m_banco.open());
        // The statements run in list order, so the tables exist before the rows go in. Sellers and
        // operations are the same in every branch, which lets titulo() use Portador '01'
        // everywhere and have it print as CARTEIRA.
        for (const char* t :
             {"CREATE TABLE CAReceber (Chave2 INTEGER PRIMARY KEY, Chave VARCHAR(6), Cliente VARCHAR(5), Documento VARCHAR(15), "
              "Vencimento DATE, Valor REAL, Cancelado VARCHAR(1) DEFAULT 'F', Recebimento DATE, Cheque VARCHAR(15), "
              "Origem VARCHAR(2), PP VARCHAR(1), Portador VARCHAR(2))",
              "CREATE TABLE Cad_Clientes (Cliente VARCHAR(5), Nome VARCHAR(50), UF VARCHAR(2), Fone VARCHAR(30), "
              "Contato VARCHAR(50), Cidade VARCHAR(50), Taxa REAL)",
              "CREATE TABLE Vendas (Chave VARCHAR(6), Vendedor VARCHAR(2))",
              "CREATE TABLE Cad_Vendedor (Vendedor VARCHAR(2), Nome VARCHAR(45))",
              "CREATE TABLE Operacoes (Operacao VARCHAR(2), Descricao VARCHAR(50))",
              "INSERT INTO Cad_Vendedor VALUES ('V1', 'ANA')", "INSERT INTO Cad_Vendedor VALUES ('V2', 'BRUNO')",
              "INSERT INTO Operacoes VALUES ('01', 'CARTEIRA')", "INSERT INTO Operacoes VALUES ('02', 'BANCO DO BRASIL')"})
            db::sql::execDirect(m_banco, QString::fromLatin1(t));
    }
    ~FilialME() { m_banco.close(); }
    // `taxa` is a percentage per month: at 3, a title of 1.000,00 that is 10 days late carries
    // 10,00 of interest.
    void cliente(const char* c, const char* nome, const char* uf, const char* cidade, double taxa)
    {
        db::sql::exec(m_banco, QStringLiteral("INSERT INTO Cad_Clientes VALUES (?, ?, ?, '1234', 'SR. X', ?, ?)"),
                      {c, nome, uf, QString::fromUtf8(cidade), taxa});
    }
    // A title of document `chave` sold by `vendedor`.
    void titulo(const char* chave, const char* vendedor, const char* cliente, const char* documento, const QDate& venc,
                double valor, const char* pp = "T", const char* cheque = "", const char* origem = "FT",
                const char* cancelado = "F", const QDate& recebimento = {})
    {
        // The seller is reached through Vendas, not stored on the title, so each title brings its
        // own sale row. Neither table has a unique constraint on Chave: give every title of a
        // branch its own `chave`, or Vendas ends up with two rows for it.
        db::sql::exec(m_banco, QStringLiteral("INSERT INTO Vendas VALUES (?, ?)"), {chave, vendedor});
        // Chave2 is left out and SQLite numbers it. Dates go in as ISO text, which sorts in date
        // order. An invalid `recebimento` and an empty `cheque` are stored as NULL, meaning not
        // received and no cheque.
        db::sql::exec(m_banco,
                      QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Documento, Vencimento, Valor, Cancelado, "
                                     "Recebimento, Cheque, Origem, PP, Portador) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '01')"),
                      {chave, cliente, documento, venc.toString(Qt::ISODate), valor, cancelado,
                       recebimento.isValid() ? QVariant(recebimento.toString(Qt::ISODate)) : QVariant(),
                       *cheque ? QVariant(cheque) : QVariant(), origem, pp});
    }

private:
    db::Database m_banco;
};

// Joining with line breaks keeps each report line apart, so an expected text without a break can
// only match inside a single line.
QString juntasME(const QStringList& l) { return l.join(u'\n'); }

// A picture of a window or a layout for a person to look at, when asked for.
void fotoME(QWidget& w, const char* nome)
{
    // With the variable unset the value is empty and the function returns before showing anything,
    // so a normal run writes no file.
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    w.show();
    w.grab().save(pasta + QStringLiteral("/83-") + QString::fromLatin1(nome) + QStringLiteral(".png"));
}
void pdfME(report::Report& r, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    r.exportPdf(pasta + QStringLiteral("/83-") + QString::fromLatin1(nome) + QStringLiteral(".pdf"));
}


}
using namespace multiempresateste;

// Runs the tests on a main database of type B, while the branches are SQLite files in a temporary
// directory. filial() records each branch in three places: its file, a section in m_ini and a row
// in `Filiais`. percurso() then writes m_ini to disk and returns the walk that Ler and the window
// use, so add the branches first; one added later has no connection entry in that walk.
template <class B>
class TitulosMultiEmpresa : public coreteste::BancoAplicacao<B> {
protected:
    TitulosMultiEmpresa() : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, stock::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this return the
        // inserts below would still run on a skipped test.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"Empresa", 1}, {"RazaoSocial", "TRANSPORTES MODELO LTDA"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "V1"}, {"Nome", "ANA"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "V2"}, {"Nome", "BRUNO"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C1"}, {"Nome", "JOSE"}, {"Cidade", "São Paulo"}});
        // In the eleven-branch test no branch has a client in Campinas, so finding it in the
        // window's city list shows that the list is read from the main database.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C2"}, {"Nome", "MARIA"}, {"Cidade", "Campinas"}});
    }
    // Branch n ("LOJAn", file lojan.sqlite) registered in `Filiais` and in the settings.
    FilialME& filial(int n, const QString& descricao)
    {
        // The same name is the section in the settings and the IP value in `Filiais`, and that
        // match is what links a branch to its connection. For n = 1: section LOJA1, file
        // loja1.sqlite, code "01".
        const QString nome = QStringLiteral("LOJA%1").arg(n);
        m_ini += QStringLiteral("[%1]\nTipo=SQLite\nArquivo=loja%2.sqlite\n").arg(nome).arg(n);
        // The code is padded to two digits, so 2 becomes "02" and 11 stays "11".
        this->inserir(QStringLiteral("Filiais"), {{"Filial", QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))},
                                                  {"Descricao", descricao}, {"IP", nome}});
        // Held by pointer so that the returned reference stays valid when the vector grows:
        // duasFiliais() still has the first branch in hand when it adds the second.
        m_filiais.push_back(std::make_unique<FilialME>(m_dir.filePath(QStringLiteral("loja%1.sqlite").arg(n))));
        return *m_filiais.back();
    }
    // The walk the program installs: the configured branch connections.
    PercorrerFiliais percurso()
    {
        // Opening for writing truncates, so each call writes the settings anew with all branches
        // registered so far.
        QFile f(m_dir.filePath(QStringLiteral("Conexoes.ini")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(m_ini.toUtf8());
        // Closed before the connections are built, so that the whole text is on disk when the file
        // is read.
        f.close();
        m_conexoes = std::make_unique<db::NamedConnections>(this->d, f.fileName());
        // The walk keeps this bare pointer, and the next percurso() call replaces the object
        // behind it. Use a walk only until percurso() is called again and while the fixture lives.
        db::NamedConnections* c = m_conexoes.get();
        return [c](db::Database& principal, const LerFilial& ler) {
            // The reader gets only the branch description and its database. Whether each branch
            // could be read comes back in this list, with the error text, and an unavailable one
            // is reported there too.
            QList<FilialLida> r;
            for (const filiais::Resultado& res :
                 filiais::Percorrer(principal, *c, [&ler](const filiais::Filial& f, db::Database& b) { ler(f.descricao, b); }))
                r.append({res.filial.codigo, res.filial.descricao, res.disponivel, res.erro});
            return r;
        };
    }
    // Two branches: JOSE (ANA) buys in both, MARIA (BRUNO) in the second.
    void duasFiliais()
    {
        // What stays in the March period is 1000 + 200 + 70 = 1270 here and 300 + 400 = 700 in the
        // second branch, 1970 in all. The report test depends on these sums, so a changed title
        // means new totals there.
        FilialME& a = filial(1, QStringLiteral("CENTRO"));
        a.cliente("C1", "JOSE", "SP", "São Paulo", 3);
        a.titulo("A1", "V1", "C1", "NF-1", kHojeME.addDays(-10), 1000);          // 10 days late: 10,00 at 3 %
        a.titulo("A2", "V1", "C1", "NF-2", kHojeME, 200, "F");                     // due today: not late
        a.titulo("A3", "V1", "C1", "CH-1", kHojeME, 50, "T", "123456");          // paid by cheque: out
        a.titulo("A4", "V1", "C1", "CH-2", kHojeME, 70, "T", "654321", "CD");    // returned cheque: in
        a.titulo("A5", "V1", "C1", "NF-5", kHojeME, 80, "T", "", "FT", "T");     // cancelled
        a.titulo("A6", "V1", "C1", "NF-6", kHojeME, 90, "T", "", "FT", "F", kHojeME);   // received
        a.titulo("A7", "V1", "C1", "NF-7", QDate(2026, 5, 1), 95);                // outside the period
        // Longer than ten characters on purpose, to show the name being cut to "NORTE DA C".
        FilialME& b = filial(2, QStringLiteral("NORTE DA CIDADE GRANDE"));
        // The same client code as in the first branch but with the city in capitals: the two must
        // still merge into one client, and a city filter must find both.
        b.cliente("C1", "JOSE", "SP", "SÃO PAULO", 3);
        b.cliente("C2", "MARIA", "MG", "Campinas", 0);
        b.titulo("B1", "V1", "C1", "NF-9", kHojeME.addDays(5), 300);
        b.titulo("B2", "V2", "C2", "NF-8", kHojeME.addDays(-1), 400, "F");
    }
    // The two empty fields are the city and the seller, and leave both unrestricted.
    Filtro filtro() const { return {QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}}; }
    report::DadosEmpresa empresa() { return core::DadosEmpresaRelatorio(this->d); }

    // Declared before the branches and connections, hence destroyed after them: the database files
    // are closed by the time the directory is removed.
    QTemporaryDir m_dir;
    QString m_ini;
    std::vector<std::unique_ptr<FilialME>> m_filiais;
    std::unique_ptr<db::NamedConnections> m_conexoes;
};
TYPED_TEST_SUITE(TitulosMultiEmpresa, bancoteste::Todos);

TYPED_TEST(TitulosMultiEmpresa, MergesTheBranchesClientsOnceEveryTitleKept)
{
    this->duasFiliais();
    const Dados d = Ler(this->d, this->percurso(), this->filtro());
    // JOSE is in both branches under the same code and seller, so three client rows give two
    // clients.
    ASSERT_EQ(d.clientes.size(), 2);
    EXPECT_EQ(d.clientes[0].UFNome(), QStringLiteral("ANA (SP)"));
    EXPECT_EQ(d.clientes[0].nome, QStringLiteral("JOSE"));
    EXPECT_EQ(d.clientes[1].UFNome(), QStringLiteral("BRUNO (MG)"));
    QStringList titulos;
    for (const TituloFilial& t : d.titulos) titulos << t.empresa + u'|' + t.documento;
    // Client name, branch, due date, document.
    EXPECT_EQ(titulos, (QStringList{"CENTRO    |NF-1", "CENTRO    |CH-2", "CENTRO    |NF-2", "NORTE DA C|NF-9",
                                    "NORTE DA C|NF-8"}));
    EXPECT_EQ(Empresa(QStringLiteral("NORTE DA CIDADE GRANDE")), QStringLiteral("NORTE DA C"));

    // A city typed in another case (accents too); a seller by code.
    Filtro f = this->filtro();
    // SQLite's own case folding covers only ASCII letters, so the accented letter is the real test
    // here. All four open titles of JOSE must come back, from both spellings of the city.
    f.cidade = QStringLiteral("são paulo");
    Dados porCidade = Ler(this->d, this->percurso(), f);
    ASSERT_EQ(porCidade.clientes.size(), 1);
    EXPECT_EQ(porCidade.clientes[0].nome, QStringLiteral("JOSE"));
    EXPECT_EQ(porCidade.titulos.size(), 4);
    // Starts from a fresh filter so that the city does not also restrict the seller check.
    f = this->filtro();
    f.vendedor = QStringLiteral("V2");
    Dados porVendedor = Ler(this->d, this->percurso(), f);
    ASSERT_EQ(porVendedor.clientes.size(), 1);
    EXPECT_EQ(porVendedor.clientes[0].nome, QStringLiteral("MARIA"));
    EXPECT_EQ(porVendedor.titulos.size(), 1);
}

TYPED_TEST(TitulosMultiEmpresa, BandsSplitTheClientByBranchAndTheFirstGroupHasNoTotals)
{
    this->duasFiliais();
    TFRel_TitulosAVencerVencidos rel(Ler(this->d, this->percurso(), this->filtro()), this->empresa(),
                                     QDate(2026, 3, 1), QDate(2026, 3, 31), kHojeME);
    const QStringList linhas = rel.textLines();
    const QString t = juntasME(linhas);
    pdfME(rel, "titulos-multi-empresa");
    EXPECT_TRUE(t.contains(QStringLiteral("Títulos em aberto (multi empresa)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("01/03/2026 - 31/03/2026")));
    // (The branch name keeps its padding to ten.) 10 days late at 3 % a month on 1.000,00: 10,00 of interest.
    EXPECT_TRUE(t.contains(QStringLiteral("CENTRO    ;CARTEIRA;FT;NF-1;10/03/2026;Sim;3,00;10;10,00;1.010,00;1.000,00")))
        << t.toStdString();
    // Due today: no days, no interest.
    EXPECT_TRUE(t.contains(QStringLiteral("CENTRO    ;CARTEIRA;FT;NF-2;20/03/2026;Não;3,00;0;0,00;200,00;200,00")));
    EXPECT_FALSE(t.contains(QStringLiteral("CH-1")));
    EXPECT_TRUE(t.contains(QStringLiteral("CH-2")));
    // JOSE once, his footer split by branch.
    EXPECT_EQ(t.count(QStringLiteral("Cliente:;Empresa;JOSE")), 1);
    // JOSE's amounts: 1000 + 200 + 70 in CENTRO and 300 in the other branch make 1.570,00, of
    // which only the 1000 is late. A title due today counts as still to fall due.
    EXPECT_TRUE(t.contains(QStringLiteral("Total do cliente:;1.570,00;Vencido:;1.000,00;A vencer:;570,00;"
                                          "CENTRO NORTE DA C;1.270,00 300,00")))
        << t.toStdString();
    // The totals line comes with the second group only, for the first one.
    EXPECT_EQ(t.count(QStringLiteral("Total do vendedor:")), 1);
    const int primeiro = t.indexOf(QStringLiteral("Vendedor:;ANA"));
    const int totais = t.indexOf(QStringLiteral("Total do vendedor:"));
    EXPECT_GT(totais, primeiro);
    // The line names the group that begins (BRUNO, MG) but carries the amounts of the one that
    // ended, ANA's 1.570,00.
    EXPECT_TRUE(t.contains(QStringLiteral("Total do vendedor:;Vendedor:;BRUNO;1.570,00;Vencido:;1.000,00;A vencer:;570,00;"
                                          "UF:;MG;Total da UF:;1.570,00")))
        << t.toStdString();
    // The summary: every title, one line per branch, ER and the rest.
    ASSERT_EQ(rel.FiliaisRelatorio.size(), 2);
    EXPECT_EQ(rel.FiliaisRelatorio[0], qMakePair(QStringLiteral("CENTRO    "), Currency::fromInt(1270)));
    EXPECT_EQ(rel.FiliaisRelatorio[1], qMakePair(QStringLiteral("NORTE DA C"), Currency::fromInt(700)));
    // Titles with PP 'T' go to ER: 1000 + 70 + 300 = 1370. Those with 'F' go to the rest: 200 +
    // 400 = 600.
    EXPECT_EQ(rel.TotalER, Currency::fromInt(1370));
    EXPECT_EQ(rel.TotalNaoER, Currency::fromInt(600));
    // The same 1970 split by due date: 1000 + 400 late, 200 + 70 + 300 not yet late.
    EXPECT_EQ(rel.TotalVencido, Currency::fromInt(1400));
    EXPECT_EQ(rel.TotalAVencer, Currency::fromInt(570));
    EXPECT_TRUE(t.contains(QStringLiteral("Total geral:;CENTRO NORTE DA C;1.970,00;1.270,00 700,00"))) << t.toStdString();
    // Prepared again (the print after the preview): the same amounts.
    EXPECT_EQ(juntasME(rel.textLines()), t);
}

TYPED_TEST(TitulosMultiEmpresa, ElevenBranchesAndAMissingEntryStopsTheRun)
{
    for (int n = 1; n <= 11; ++n) {
        FilialME& f = this->filial(n, QStringLiteral("FILIAL %1").arg(n));
        f.cliente("C1", "JOSE", "SP", "São Paulo", 0);
        // Key, client and document repeat in every branch, so eleven titles survive only if the
        // merge does not treat them as one. The amount is the branch number: 1 to 11 add up to 66,
        // and a branch left out would lower the sum.
        f.titulo("T1", "V1", "C1", "NF", kHojeME, n);
    }
    const Dados d = Ler(this->d, this->percurso(), this->filtro());
    EXPECT_EQ(d.clientes.size(), 1);
    ASSERT_EQ(d.titulos.size(), 11);
    Currency soma;
    for (const TituloFilial& t : d.titulos) soma += t.valor;
    EXPECT_EQ(soma, Currency::fromInt(66));

    // A branch whose name has no connection entry: the message names it and
    // no report is shown; the window stays open with what was chosen.
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "12"}, {"Descricao", "LESTE"}, {"IP", "NENHUMA"}});
    try {
        Ler(this->d, this->percurso(), this->filtro());
        // Reached only if Ler returns normally; a partial report without the unreadable branch
        // counts as a failure.
        ADD_FAILURE() << "sem a filial LESTE";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("LESTE"))) << e.mensagem().toStdString();
    }
    RespostasRoteirizadas respostas;
    // This window keeps its walk to the end of the test, so percurso() must not be called again
    // below.
    TFPar_TitulosAVencerVencidos w(this->d, this->percurso());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Parâmetros"));
    fotoME(w, "titulos-multi-empresa");
    EXPECT_EQ(w.CBVendedores->itemText(0), QStringLiteral("Todos"));
    EXPECT_EQ(w.CBVendedores->itemText(2), QStringLiteral("BRUNO"));
    EXPECT_EQ(w.CBCidade->itemText(1), QStringLiteral("Campinas"));
    int previas = 0;
    // Stands in for the preview: it counts the reports that would be shown.
    w.mostrar = [&](report::Report&) { ++previas; };
    // Any entry other than the first would do; it lets the check after the failed run tell a kept
    // choice from a reset one.
    w.CBVendedores->setCurrentIndex(1);
    w.BitBtn1->click();
    EXPECT_EQ(previas, 0);
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("LESTE"))) << respostas.ultimo().toStdString();
    // 0 is also QDialog::Rejected and the value of a dialog not yet finished; here it shows that
    // the failed run did not accept the window.
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(w.CBVendedores->currentIndex(), 1);
    // No walk over the branches installed: the function is not available.
    TFPar_TitulosAVencerVencidos semFiliais(this->d, {});
    semFiliais.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);
    EXPECT_EQ(semFiliais.result(), 0);
    // Without it the run previews and closes.
    this->exec(QStringLiteral("DELETE FROM Filiais WHERE Filial = '12'"));
    // The same window is used again after its failure. The deleted row takes effect without a new
    // walk, because `Filiais` is read on each run.
    w.BitBtn1->click();
    // The counter covers both clicks, so 1 also confirms that the failed run previewed nothing.
    EXPECT_EQ(previas, 1);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}
