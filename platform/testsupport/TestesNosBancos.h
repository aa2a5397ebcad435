#pragma once
// A typed test over a pair of back-ends is compiled once and run on each.
//
// Google Test instantiates a typed test's fixture and body once per type;
// for the database tests the two instantiations differ only in a value, the
// back-end, and compiling each test twice is a third of a test program's
// compile time. For the pairs declared with PRADOMERIS_BANCOS_EM_TEMPO_DE_EXECUCAO
// the registration below instantiates the test over one stand-in type whose
// back-end is a variable, and registers it under each type of the pair, with
// the same suite and test names and the same type name, so CTest, filters and
// the tests' own child processes find every test where they did. The
// stand-in's back-end is set as each test starts, before its fixture is made.
//
// So a test asks the back-end through the value (TypeParam::tipo ==
// db::Backend::SQLite), never through the type (std::is_same_v<TypeParam,
// bancoteste::SQLite> holds on neither back-end).
#include "platform/db/Database.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace bancoteste::detalhe {

template <class Teste>
class FabricaNoBanco : public ::testing::internal::TestFactoryBase {
public:
    FabricaNoBanco(db::Backend* atual, db::Backend banco) : m_atual(atual), m_banco(banco) {}
    ::testing::Test* CreateTest() override
    {
        *m_atual = m_banco;
        return new Teste;
    }

private:
    db::Backend* m_atual;
    db::Backend m_banco;
};

// Registers the test TestSel binds over `Comum` once per back-end of the
// pair (B0, B1), as Google Test registers a typed test once per type.
template <GTEST_TEMPLATE_ Fixture, class TestSel, class Comum, class B0, class B1>
bool RegistrarNosBancos(const char* prefixo, const ::testing::internal::CodeLocation& local, const char* suite,
                        const char* testes, int indice, const std::vector<std::string>& nomesDosTipos,
                        db::Backend* atual, db::Backend banco0, db::Backend banco1)
{
    using namespace ::testing::internal;
    using Teste = typename GTEST_BIND_(TestSel, Comum);
    const std::string nomesDosBancos[] = {GetTypeName<B0>(), GetTypeName<B1>()};
    const db::Backend bancos[] = {banco0, banco1};
    for (int i = 0; i < 2; ++i) {
        MakeAndRegisterTestInfo(
            (std::string(prefixo) + (prefixo[0] == '\0' ? "" : "/") + suite + "/"
             + nomesDosTipos[static_cast<size_t>(indice + i)])
                .c_str(),
            StripTrailingSpaces(GetPrefixUntilComma(testes)).c_str(), nomesDosBancos[i].c_str(), nullptr, local,
            GetTypeId<Fixture<Comum>>(), SuiteApiResolver<Teste>::GetSetUpCaseOrSuite(local.file.c_str(), local.line),
            SuiteApiResolver<Teste>::GetTearDownCaseOrSuite(local.file.c_str(), local.line),
            new FabricaNoBanco<Teste>(atual, bancos[i]));
    }
    return true;
}

}

// Declares that the tests typed over ::testing::Types<B0, B1> run over
// `Comum` (whose static `membro` is the back-end of the running test).
// Used once per pair, in the header that declares it, before any test.
#define PRADOMERIS_BANCOS_EM_TEMPO_DE_EXECUCAO(B0, B1, Comum, membro)                                                \
    namespace testing::internal {                                                                                  \
    template <GTEST_TEMPLATE_ Fixture, class TestSel>                                                              \
    class TypeParameterizedTest<Fixture, TestSel, Types<B0, B1>> {                                                 \
    public:                                                                                                        \
        static bool Register(const char* prefix, const CodeLocation& code_location, const char* case_name,        \
                             const char* test_names, int index,                                                   \
                             const std::vector<std::string>& type_names =                                         \
                                 GenerateNames<DefaultNameGenerator, Types<B0, B1>>())                            \
        {                                                                                                          \
            return ::bancoteste::detalhe::RegistrarNosBancos<Fixture, TestSel, Comum, B0, B1>(                      \
                prefix, code_location, case_name, test_names, index, type_names, &Comum::membro, B0::membro,       \
                B1::membro);                                                                                       \
        }                                                                                                          \
    };                                                                                                             \
    }
