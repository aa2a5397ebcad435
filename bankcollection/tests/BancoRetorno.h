/*
 * Prepares an application database with bank accounts and clients for tests that process bank
 * return files. The base fixture builds the database from the listed table declarations; SetUp
 * then logs a user in and inserts the rows. The test data depends on exact codes and names, so
 * changing a row can affect every test built on this fixture.
 */
#pragma once
// The database the return-file tests run on, on every back-end: the tables
// a return writes, the user MARIA, a collection account of each reading the
// tests use and two clients.
#include "bankcollection/TabelasCobranca.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

// B selects the back-end and is handed on to the base fixture. The base depends on that parameter,
// so its members must be reached through this->. The constructor is protected: only derived
// fixtures can be created.
template <class B>
class BancoRetorno : public coreteste::BancoAplicacao<B> {
protected:
    BancoRetorno()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas,
                                        stock::DeclararTabelas, bankcollection::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp only ends that function, so it has to be
        // checked here before the database is used.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        // The extra columns arrive by value, so the two inserts change a private copy. They come
        // last and would replace an Operacao or Descricao given in the map. Descriptions are read
        // as UTF-8 because some contain accents.
        const auto conta = [this](const char* op, const char* descricao, QVariantMap mais = {}) {
            mais.insert(QStringLiteral("Operacao"), QString::fromLatin1(op));
            mais.insert(QStringLiteral("Descricao"), QString::fromUtf8(descricao));
            this->inserir(QStringLiteral("Operacoes"), mais);
        };
        conta("01", "Caixa");
        // Shares its agency, account and digit with account 16, which differs by LayoutCobranca;
        // together they offer the same account in two layouts.
        conta("05", "Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"}});
        conta("06", "Bradesco", {{"Convenio", "4540691"}});
        // Has the agency of account 05 and the same account number without the leading zero, so
        // the bank name is needed to tell them apart.
        conta("07", "Santander", {{"Agencia", "0730"}, {"CC", "3511"}});
        conta("08", "Banco do Brasil", {{"Agencia", "1234"}, {"DGAgencia", "5"}, {"CC", "5432"}, {"DGCC", "1"}});
        conta("09", "Santander", {{"LayoutCobranca", "CNAB240"}});
        conta("10", "Sicoob", {{"LayoutCobranca", "CNAB240"}, {"Agencia", "3039"}, {"CC", "48981"}, {"DGCC", "6"}});
        conta("11", "Sicredi", {{"LayoutCobranca", "CNAB240"}, {"Agencia", "0039"}, {"CC", "41468"}});
        // Here the check digit is part of CC, while account 10 keeps it in DGCC.
        conta("12", "Banco BTG Pactual", {{"LayoutCobranca", "CNAB240"}, {"Agencia", "0001"}, {"CC", "110098-3"}});
        conta("13", "Banco Genérico");
        conta("14", "HSBC", {{"LayoutCobranca", "CNAB240"}});
        conta("15", "Banco Safra S. A.");
        conta("16", "Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"}, {"LayoutCobranca", "CNAB240"}});
        conta("17", "Banco do Nordeste");
        conta("18", "Unibanco");
        conta("19", "BBV Banco");
        conta("20", "Banco Bandeirantes S/A");
        conta("21", "Banco Real", {{"LayoutCobranca", "CNAB240"}});
        conta("22", "Caixa Econômica Federal", {{"Agencia", "1234"}, {"Convenio", "123456"}, {"Carteira", "14"}});
        conta("23", "Banco Rural S. A.", {{"LayoutCobranca", "CNAB240"}});
        conta("24", "Inter", {{"LayoutCobranca", "CNAB240"}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", "00001"}, {"Nome", "Cliente Um"}, {"PlanoContas", "1.01.003"}});
        // The apostrophe and the accent put quoting and encoding to the test, and this client has
        // no PlanoContas, unlike the first.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00002"}, {"Nome", "Cliente D'Ávila"}});
        // Client 00001's account, which its settlements post on.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1.01.003"}, {"Descricao", "CLIENTES"}});
    }
};
