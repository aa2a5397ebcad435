/*
 * Checks the birthday list and the mailing labels by running the real rule on a small set of
 * clients and reading back what it put out. Executar first moves every stored birthday into the
 * year of "hoje" and then picks the output from the option and the format number: a report page,
 * read as PDF text, or printer text, compared byte by byte with a stored sample. The order
 * matters, because the period is compared with the stored dates and a birthday still in 1990 would
 * match no period in 2025. The year step also works through the data module's AlteracaoInterna
 * flag, which must be off again afterwards, even after a failure. Database tests run on each
 * back-end; the others need none or open their own.
 */
#include "URelatoriosEtiquetasTeste.h"

#include "registrations/UPar_RelAniversariantes.h"
#include "registrations/URelatoriosEtiquetas.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>

using namespace aniversariantes;

namespace {


// A fixed day keeps the results independent of the clock. Its year, 2025, is the one the birthdays
// are moved to and the one marco's period lies in.
const QDate kHoje(2025, 6, 15);

// The period is March 2025 with both ends counted: the clients born on the 1st and on the 31st are
// expected in the output.
Parametros marco(Opcao o = Opcao::Aniversariantes, Pessoa pessoa = Pessoa::Todos, const QString& uf = {})
{
    Parametros p;
    p.inicial = QDate(2025, 3, 1);
    p.final = QDate(2025, 3, 31);
    p.opcao = o;
    p.pessoa = pessoa;
    p.uf = uf;
    return p;
}

// Clients of the label tests: birthdays of earlier years, in March unless
// said; the three "mail" clients in name order are Ana, Bruno, Carla.
void clientesDaMalaDireta(db::Database& d)
{
    using etiquetas_teste::ClienteTeste;
    // After the name come birthday, type (F or J) and state. The next three flags are open to
    // mail, blocked and internal account, in that order; Daniel, Eva and Gil each differ in one of
    // them.
    auto c = [&d](ClienteTeste x) { etiquetas_teste::InserirCliente(d, x); };
    // The first three clients meet every condition. Their codes follow neither the name order nor
    // the birthday order, so a sorted output cannot come from the order of insertion.
    c({"00001", "Carla Souza", QDate(1990, 3, 31), "J", "MT", "T", "F", "F", "Travessa do Comércio, 3", "Porto", "Várzea Grande", "78110-000"});
    c({"00002", "Ana Conceição", QDate(1975, 3, 1), "F", "MT", "T", "F", "F", "Rua A, 1", "Centro", "Cuiabá", "78000-000"});
    c({"00003", "Bruno Câmara", QDate(2000, 3, 15), "F", "SP", "T", "F", "F", "Av. Brasil, 200", "Jardim Paulista", "São Paulo", "01430-000"});
    // From here on each client misses one condition: Daniel is blocked, Eva is closed to mail,
    // Fábio's birthday is one day after the period, Gil is an internal account and Hugo has no
    // birthday.
    c({"00004", "Daniel Bloqueado", QDate(1980, 3, 10), "F", "SP", "T", "T", "F", "Rua B", "Bela Vista", "Santos", "11000-000"});
    c({"00005", "Eva Sem Mala", QDate(1980, 3, 11), "J", "SP", "F", "F", "F", "Rua C", "Vila Nova", "Campinas", "13000-000"});
    c({"00006", "Fábio Abril", QDate(1980, 4, 1), "F", "SP", "T", "F", "F", "Rua D", "Lapa", "Sorocaba", "18000-000"});
    c({"00007", "Gil Conta Corrente", QDate(1985, 3, 20), "F", "RJ", "T", "F", "T", "Rua E", "Gávea", "Rio de Janeiro", "22000-000"});
    c({"00008", "Hugo Sem Aniversário", QVariant(), "F", "RJ", "T", "F", "F", "Rua F", "Leblon", "Rio de Janeiro", "22400-000"});
}

// Runs the window's rule with a layout output captured as PDF text.
QString pdfDe(db::Database& d, const Parametros& p, int mdireta, QTemporaryDir& pasta, bool perfil69 = false)
{
    Destino destino;
    destino.mdireta = mdireta;
    destino.perfil69 = perfil69;
    destino.empresa = etiquetas_teste::Empresa();
    destino.hoje = kHoje;
    const QString pdf = pasta.filePath(QStringLiteral("saida.pdf"));
    // Each call in a test writes to the same name. Removing the old file keeps an earlier page
    // from being read as this run's output when nothing is shown.
    QFile::remove(pdf);
    // Executar hands the finished report to this callback instead of a preview. It runs before
    // Executar returns, so holding the local path by reference is enough.
    destino.mostrar = [&pdf](report::Report& r) {
        QString erro;
        EXPECT_TRUE(r.exportPdf(pdf, &erro)) << erro.toStdString();
    };
    EXPECT_TRUE(Executar(d, p, destino));
    return etiquetas_teste::TextoDoPdf(pdf);
}


// Month and day are kept and only the year is replaced, forwards or backwards: 31/12/2030 becomes
// 31/12/2025. The one exception is 29 February, which falls on the 28th when the target year is
// not a leap year.
TEST(AniversarioNoAno, MesEDiaNoAnoCorrente)
{
    struct Caso { QDate armazenado; int ano; QDate esperado; };
    const Caso casos[] = {
        {QDate(1980, 3, 10), 2025, QDate(2025, 3, 10)},
        {QDate(2024, 2, 29), 2025, QDate(2025, 2, 28)},
        {QDate(2025, 2, 28), 2026, QDate(2026, 2, 28)},   // stays on the 28th afterwards
        {QDate(2024, 2, 29), 2028, QDate(2028, 2, 29)},
        {QDate(2096, 2, 29), 2100, QDate(2100, 2, 28)},   // 2100 has no 29 February
        {QDate(2030, 12, 31), 2025, QDate(2025, 12, 31)},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AniversarioNoAno(c.armazenado, c.ano), c.esperado) << c.armazenado.toString(Qt::ISODate).toStdString();
}

// The base gives each test the open database d, its data module through modulo() and a temporary
// folder, pasta.
template <class B>
class Aniversarios : public etiquetas_teste::NosBancos<B> {};
TYPED_TEST_SUITE(Aniversarios, etiquetas_teste::Bancos);

TYPED_TEST(Aniversarios, TrazParaOAnoSemTocarNosQueJaEstaoNemNosSemData)
{
    db::Database& d = this->d;
    etiquetas_teste::InserirCliente(d, {"00001", "Ana", QDate(1980, 3, 10)});
    etiquetas_teste::InserirCliente(d, {"00002", "Bia", QDate(2024, 2, 29)});
    etiquetas_teste::InserirCliente(d, {"00003", "Caio", QDate(2025, 7, 1)});
    etiquetas_teste::InserirCliente(d, {"00004", "Duda", QVariant()});
    etiquetas_teste::InserirCliente(d, {"00005", "Edu", QDate(2026, 1, 1)});

    // Switched on beforehand, so that finding it off afterwards shows that the function itself
    // clears it.
    this->modulo().AlteracaoInterna = true;
    // Three rows are rewritten: Ana, Bia and Edu, whose 2026 date goes back a year. Caio is
    // already in 2025 and Duda has no date, so neither counts.
    EXPECT_EQ(AniversariosNoAno(d, 2025), 3);
    EXPECT_FALSE(this->modulo().AlteracaoInterna);   // the register rules are back on
    const auto aniversario = [&d](const char* c) {
        return etiquetas_teste::Valor(d, "Cad_Clientes", "Aniversario", "Cliente", c).toDateTime().date();
    };
    EXPECT_EQ(aniversario("00001"), QDate(2025, 3, 10));
    EXPECT_EQ(aniversario("00002"), QDate(2025, 2, 28));
    EXPECT_EQ(aniversario("00003"), QDate(2025, 7, 1));
    EXPECT_TRUE(etiquetas_teste::Valor(d, "Cad_Clientes", "Aniversario", "Cliente", "00004").isNull());
    EXPECT_EQ(aniversario("00005"), QDate(2025, 1, 1));
    EXPECT_EQ(AniversariosNoAno(d, 2025), 0);   // already there: nothing rewritten
}

TYPED_TEST(Aniversarios, FalhaDesfazOAnoEDesligaAFlag)
{
    db::Database& d = this->d;
    etiquetas_teste::InserirCliente(d, {"00001", "Ana", QDate(1980, 3, 10)});
    etiquetas_teste::InserirCliente(d, {"00002", "Bia", QDate(1990, 4, 10)});
    // The second client's new birthday is refused after the first one was written.
    const QString gatilho = TypeParam::tipo == db::Backend::SQLite
        ? QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON Cad_Clientes WHEN NEW.Cliente = '00002' "
                         "BEGIN SELECT RAISE(ABORT, 'recusado'); END")
        : QStringLiteral("CREATE TRIGGER recusa FOR Cad_Clientes BEFORE UPDATE AS BEGIN "
                         "IF (NEW.Cliente = '00002') THEN NEW.Cliente = NULL; END");
    // SQLite refuses the row with RAISE(ABORT). The Firebird trigger empties the client code
    // instead and leaves the refusal to the table. Both must reach the caller as db::Error.
    db::sql::execDirect(d, gatilho);
    this->modulo().AlteracaoInterna = true;
    EXPECT_THROW(AniversariosNoAno(d, 2025), db::Error);
    // The flag has to be cleared on the error path too, or the register rules would stay off for
    // whatever runs next.
    EXPECT_FALSE(this->modulo().AlteracaoInterna);
    // Ana's date had already been moved when Bia's was refused, and it is back in 1980: the whole
    // year is moved or nothing is.
    EXPECT_EQ(etiquetas_teste::Valor(d, "Cad_Clientes", "Aniversario", "Cliente", "00001").toDateTime().date(), QDate(1980, 3, 10));
}

TYPED_TEST(Aniversarios, ListaDoPeriodoComFiltroDePessoa)
{
    db::Database& d = this->d;
    clientesDaMalaDireta(d);
    // The option decides before the format does: although 1 is a label format,
    // Opcao::Aniversariantes gives the period list. Only the period and the person type filter it,
    // so the blocked client, the one closed to mail and the internal account all appear.
    const QString todos = pdfDe(d, marco(), 1, this->pasta);
    for (const char* t : {"Transportes Andorinha Ltda", "Aniversariantes por período", "Cliente", "Nome do cliente",
                          "Aniversário", "Página: 1", "Ana Conceição", "01/03/2025", "Carla Souza", "31/03/2025",
                          "Daniel Bloqueado", "Eva Sem Mala", "Gil Conta Corrente"})
        EXPECT_TRUE(todos.contains(QString::fromUtf8(t))) << t << "\n" << todos.toStdString();
    // Fábio falls on 1 April, one day too late, and Hugo has no birthday to compare.
    EXPECT_FALSE(todos.contains(QStringLiteral("Fábio Abril")));
    EXPECT_FALSE(todos.contains(QStringLiteral("Hugo")));
    // Birthday order: Ana (1st) before Bruno (15th) before Carla (31st).
    EXPECT_LT(todos.indexOf(QStringLiteral("Ana")), todos.indexOf(QStringLiteral("Bruno")));
    // A name that is missing gives index -1, so Bruno's absence would already have failed the
    // check above.
    EXPECT_LT(todos.indexOf(QStringLiteral("Bruno")), todos.indexOf(QStringLiteral("Carla")));

    // Companies only; the state chosen does not change the list.
    const QString pj = pdfDe(d, marco(Opcao::Aniversariantes, Pessoa::PJ, QStringLiteral("SP")), 1, this->pasta);
    // Carla is from MT although SP was asked for, which shows that the list takes no notice of the
    // state.
    EXPECT_TRUE(pj.contains(QStringLiteral("Carla Souza")));
    EXPECT_TRUE(pj.contains(QStringLiteral("Eva Sem Mala")));
    EXPECT_FALSE(pj.contains(QStringLiteral("Ana Conceição")));
    EXPECT_FALSE(pj.contains(QStringLiteral("Bruno")));
}

TYPED_TEST(Aniversarios, EtiquetasEmPaginaPorFormato)
{
    db::Database& d = this->d;
    clientesDaMalaDireta(d);
    // "com" holds texts that the page must contain and "sem" texts that it must not.
    struct Caso {
        int formato;
        Parametros p;
        bool perfil69;
        QStringList com, sem;
    };
    // Gil tells formats 1 and 5 apart: an internal account still gets a label in format 1 but no
    // letter sheet in format 5.
    const Caso casos[] = {
        // Open to mail, not blocked, birthday in the period.
        {1, marco(Opcao::MalaDireta), false,
         {"Ana Conceição", "Rua A, 1", "Centro", "Cuiabá", "78000-000", "Bruno Câmara", "Carla Souza", "Gil Conta Corrente"},
         {"Daniel", "Eva", "Fábio", "Hugo"}},
        {1, marco(Opcao::MalaDireta, Pessoa::PJ), false, {"Carla Souza"}, {"Ana", "Bruno", "Gil"}},
        {4, marco(Opcao::MalaDireta), false, {"Ana Conceição", "Bruno Câmara", "Carla Souza", "Jardim Paulista"},
         {"Daniel", "Eva", "Fábio", "Hugo"}},
        // Profile 69: every client open to mail, whatever the birthday.
        {4, marco(Opcao::MalaDireta), true, {"Ana Conceição", "Fábio Abril", "Hugo Sem Aniversário"}, {"Daniel", "Eva"}},
        // Letter sheets: no period, no internal accounts; the only one with the state filter.
        {5, marco(Opcao::MalaDireta), false, {"Ana Conceição", "Fábio Abril", "Hugo Sem Aniversário"}, {"Gil", "Daniel", "Eva"}},
        {5, marco(Opcao::MalaDireta, Pessoa::Todos, QStringLiteral("MT")), false, {"Ana Conceição", "Carla Souza"},
         {"Bruno", "Fábio", "Hugo"}},
    };
    for (const Caso& c : casos) {
        // All cases use the same clients. The first run moves the birthdays to 2025 and the later
        // ones find them already there.
        const QString texto = pdfDe(d, c.p, c.formato, this->pasta, c.perfil69);
        for (const QString& t : c.com) EXPECT_TRUE(texto.contains(t)) << c.formato << " " << t.toStdString() << "\n" << texto.toStdString();
        for (const QString& t : c.sem) EXPECT_FALSE(texto.contains(t)) << c.formato << " " << t.toStdString();
    }
}

// With Opcao::MDVendas the period applies to the date of the sale and not to the birthday: Bruno
// and Carla have birthdays in March but sales just outside it, and get no label.
TYPED_TEST(Aniversarios, MalaDiretaDeVendasUmaVezPorCliente)
{
    db::Database& d = this->d;
    clientesDaMalaDireta(d);
    const auto venda = [&d](const char* chave, const char* cliente, QDate emissao) {
        etiquetas_teste::Inserir(d, "Vendas", {{"Chave", chave}, {"Cliente", cliente}, {"Emissao", emissao}});
    };
    venda("000001", "00002", QDate(2025, 3, 1));    // Ana: two sales in the period, on its first and last days
    venda("000002", "00002", QDate(2025, 3, 31));
    venda("000003", "00003", QDate(2025, 2, 28));   // Bruno: the day before
    venda("000004", "00001", QDate(2025, 4, 1));    // Carla: the day after
    const QString texto = pdfDe(d, marco(Opcao::MDVendas), 1, this->pasta);
    EXPECT_EQ(texto.count(QStringLiteral("Ana Conceição")), 1) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Bruno")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Carla")));

    // Profile 69 selects without DISTINCT: still one label per client.
    const QString perfil69 = pdfDe(d, marco(Opcao::MDVendas), 4, this->pasta, true);
    EXPECT_EQ(perfil69.count(QStringLiteral("Ana Conceição")), 1) << perfil69.toStdString();
    // For plain mail, profile 69 lets Fábio in whatever his birthday. Here he stays out, since he
    // has no sale.
    EXPECT_FALSE(perfil69.contains(QStringLiteral("Fábio")));

    // The text labels too.
    const std::vector<Etiqueta> etiquetas = ClientesEtiquetas(d, marco(Opcao::MDVendas));
    // Has to stop the test on a wrong size, because the next line reads the first element.
    ASSERT_EQ(etiquetas.size(), 1u);
    EXPECT_EQ(etiquetas[0].Nome, QStringLiteral("Ana Conceição"));
}

TYPED_TEST(Aniversarios, EtiquetasDeTextoComoOFormulario)
{
    db::Database& d = this->d;
    clientesDaMalaDireta(d);
    // Blocked clients and birthdays outside the period are left out; the
    // text query does not look at the mail flag or the internal accounts.
    db::sql::exec(d, QStringLiteral("UPDATE Cad_Clientes SET Aniversario = NULL WHERE Cliente IN ('00005', '00007')"));
    // Eva and Gil would pass the text query, so the update above takes their birthdays away and
    // leaves Ana, Bruno and Carla. The three formats write to one file in turn, so each run has to
    // replace what the one before left there.
    for (int formato : {2, 3, 6}) {
        Destino destino;
        destino.mdireta = formato;
        destino.hoje = kHoje;
        // The port may be a plain file path, which is how the printer text is caught here.
        destino.porta = this->pasta.filePath(QStringLiteral("etiquetas.prn"));
        EXPECT_TRUE(Executar(d, marco(Opcao::MalaDireta), destino));
        const QString fixture = QStringLiteral(TEST_DATA_DIR "/etiquetas%1.prn").arg(formato);
        // An empty sample would let an empty output pass as equal, so it is ruled out first.
        ASSERT_FALSE(etiquetas_teste::LerArquivo(fixture).isEmpty()) << fixture.toStdString();
        EXPECT_EQ(etiquetas_teste::LerArquivo(destino.porta), etiquetas_teste::LerArquivo(fixture)) << "formato " << formato;
    }
}

TEST(EtiquetasTexto, SemClientesSoOsCodigosDoCondensado)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("vazio.prn"));
    for (int formato : {2, 3, 6}) {
        // Calls the text writer directly with an empty client list, so neither a database nor
        // Executar takes part.
        ASSERT_TRUE(ImprimirTexto(arquivo, nullptr, TabelaAcentos::Pares16,
                                  [&](ImpressaoTexto& s) { EscreverEtiquetas(s, formato, {}); }));
        // Without clients, formats 2 and 3 still write their opening and closing codes with blank
        // lines between them, while format 6 writes nothing at all.
        EXPECT_EQ(etiquetas_teste::LerArquivo(arquivo), formato == 6 ? QByteArray() : QByteArray("\x1b\x0f\r\n\r\r\n\r\r\n\r\r\n\r\r\n\x12\r\n"))
            << formato;
    }
}

TEST(EtiquetasTexto, SqlSoComLinhasFixasEParametros)
{
    // A state with a quote travels as a value, never as SQL text.
    Parametros p = marco(Opcao::MDVendas, Pessoa::PF, QStringLiteral("S'P"));
    // The statement comes back as a list of lines and is joined only to be searched; nothing is
    // run.
    const QString sql = SqlDaSaida(Saida::MalaDireta3, p, false).join(u'\n');
    EXPECT_FALSE(sql.contains(u'\'' + QStringLiteral("S")));
    EXPECT_TRUE(sql.contains(QStringLiteral("Cad_clientes.UF = :UF")));
    EXPECT_TRUE(sql.contains(QStringLiteral("Cad_clientes.Tipo = :Tipo")));
    EXPECT_TRUE(sql.contains(QStringLiteral(":VendasInicio")));
    // Filter lines go before the ORDER BY line.
    const QStringList texto = SqlEtiquetasTexto(p);
    // A filter added after this line would make the statement invalid, so ORDER BY has to stay
    // last.
    EXPECT_EQ(texto.last(), QStringLiteral("ORDER BY Cad_clientes.Nome"));
    // No output means no statement: the list is empty and there is nothing to run.
    EXPECT_EQ(SqlDaSaida(Saida::Nenhuma, p, false), QStringList());
}

TEST(EtiquetasTexto, FormatoEscolheASaida)
{
    EXPECT_EQ(SaidaDoFormato(1), Saida::MalaDireta);
    EXPECT_EQ(SaidaDoFormato(4), Saida::MalaDireta2);
    EXPECT_EQ(SaidaDoFormato(5), Saida::MalaDireta3);
    // The three text formats share one output, so the format number has to travel on to
    // EscreverEtiquetas, which tells them apart.
    for (int f : {2, 3, 6}) EXPECT_EQ(SaidaDoFormato(f), Saida::Texto);
    // 0 and 7 are the neighbours of the valid range 1 to 6 and choose no output instead of
    // failing.
    for (int f : {0, 7}) EXPECT_EQ(SaidaDoFormato(f), Saida::Nenhuma);
}

TYPED_TEST(Aniversarios, SemFormatoNadaSaiMasOAnoAnda)
{
    db::Database& d = this->d;
    clientesDaMalaDireta(d);
    bool mostrou = false;
    // The format is left at its default, which selects no output. Executar still returns true,
    // since having nothing to print is not an error.
    Destino destino;
    destino.hoje = kHoje;
    destino.mostrar = [&mostrou](report::Report&) { mostrou = true; };
    EXPECT_TRUE(Executar(d, marco(Opcao::MalaDireta), destino));
    EXPECT_FALSE(mostrou);
    // Fábio's birthday lies outside the period and is moved all the same: the year step covers all
    // clients, not only the ones to be printed.
    EXPECT_EQ(etiquetas_teste::Valor(d, "Cad_Clientes", "Aniversario", "Cliente", "00006").toDateTime().date(), QDate(2025, 4, 1));
}

TYPED_TEST(Aniversarios, ErroDoBancoVaiAoDialogoEOAnoFica)
{
    db::Database& d = this->d;
    clientesDaMalaDireta(d);
    // Moving the birthdays does not need Vendas, so the failure comes only with the query for the
    // labels.
    db::sql::execDirect(d, QStringLiteral("DROP TABLE Vendas"));
    // Collects the dialogs, so it has to exist before Executar reports the error.
    RespostasRoteirizadas respostas;
    Destino destino;
    destino.mdireta = 1;
    destino.hoje = kHoje;
    destino.mostrar = [](report::Report&) { ADD_FAILURE() << "nada a mostrar"; };
    // The database error ends in a dialog and a false result; it does not reach the caller as an
    // exception.
    EXPECT_FALSE(Executar(d, marco(Opcao::MDVendas), destino));
    ASSERT_EQ(respostas.perguntas().size(), 1);
    EXPECT_EQ(respostas.perguntas()[0].tipo, ui::Pergunta::Tipo::Erro);
    // The year step is complete before the output starts, so a failed output does not take the
    // birthdays back to their old years.
    EXPECT_EQ(etiquetas_teste::Valor(d, "Cad_Clientes", "Aniversario", "Cliente", "00002").toDateTime().date(), QDate(2025, 3, 1));
}

TEST(JanelaAniversariantes, ListasEParametros)
{
    QTemporaryDir pasta;
    db::Database d(QStringLiteral("TesteJanelaAniversariantes"));
    QString motivo;
    ASSERT_TRUE(etiquetas_teste::Abrir(d, db::Backend::SQLite, pasta, &motivo)) << motivo.toStdString();
    clientesDaMalaDireta(d);
    etiquetas_teste::Inserir(d, "Cad_GruposClientes", {{"Grupo", "01"}, {"Descricao", "Atacado"}});

    TFPar_RelAniversariantes w(d);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(w.DTInicial->date(), QDate::currentDate());
    EXPECT_EQ(w.DTFinal->date(), QDate::currentDate());
    EXPECT_EQ(w.CBTipo->currentText(), QStringLiteral("Aniversariantes"));
    EXPECT_EQ(w.CBPessoa->currentText(), QStringLiteral("Todos"));
    QStringList ufs;
    for (int i = 0; i < w.CBUF->count(); ++i) ufs << w.CBUF->itemText(i);
    // Eight clients share three states, so each state is listed once, in alphabetical order, after
    // the entry for all.
    EXPECT_EQ(ufs, (QStringList{"Todas", "MT", "RJ", "SP"}));
    EXPECT_EQ(w.CBUF->currentText(), QStringLiteral("Todas"));
    EXPECT_EQ(w.CBGrupo->itemText(0), QStringLiteral("Todos"));
    EXPECT_EQ(w.CBGrupo->itemText(1), QStringLiteral("Atacado"));

    w.DTInicial->setDate(QDate(2025, 3, 1));
    w.DTFinal->setDate(QDate(2025, 3, 31));
    // The positions in the boxes stand for the options: 2 in CBTipo gives MDVendas and 1 in
    // CBPessoa gives PJ, as the checks below confirm.
    w.CBTipo->setCurrentIndex(2);
    w.CBPessoa->setCurrentIndex(1);
    w.CBUF->setCurrentText(QStringLiteral("RJ"));
    const Parametros p = w.Parametros();
    EXPECT_EQ(p.opcao, Opcao::MDVendas);
    EXPECT_EQ(p.pessoa, Pessoa::PJ);
    EXPECT_EQ(p.uf, QStringLiteral("RJ"));
    EXPECT_EQ(p.inicial, QDate(2025, 3, 1));

    // "Executar" runs with the installation's output and closes the window.
    const QString arquivo = pasta.filePath(QStringLiteral("etiquetas.prn"));
    // The window calls this function to learn where the output goes. It holds the path by
    // reference, so "arquivo" must live as long as the window may run it.
    w.destino = [&] {
        Destino destino;
        destino.mdireta = 3;
        destino.porta = arquivo;
        return destino;
    };
    w.CBTipo->setCurrentIndex(1);
    w.CBPessoa->setCurrentIndex(2);
    w.show();
    w.BExecutar->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Format 3 writes these bytes even without clients, as the empty-list test shows. The check
    // proves that the chosen format ran and wrote to the port, not which clients were picked.
    EXPECT_TRUE(etiquetas_teste::LerArquivo(arquivo).startsWith("\x1b\x0f\r\n"));
    d.close();
}

}  // namespace
