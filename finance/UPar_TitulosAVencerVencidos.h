#pragma once
// "Títulos a receber" of Relatórios > Multi - empresa
// (TFPar_TitulosAVencerVencidos, caption "Parâmetros"): the due dates, the
// seller and the client's city; "Executar" reads every branch and previews
// TFRel_TitulosAVencerVencidos, or names the branch that could not be read
// and stays open.
#include "core/RelatorioParametros.h"
#include "finance/TitulosMultiEmpresa.h"

class QComboBox;

class TFPar_TitulosAVencerVencidos : public core::JanelaRelatorio {
    Q_OBJECT
public:
    TFPar_TitulosAVencerVencidos(db::Database& banco, finance::multiempresa::PercorrerFiliais filiais,
                                 QWidget* parent = nullptr);
    QComboBox* CBVendedores = nullptr;   // "Todos" and the sellers by name
    QComboBox* CBCidade = nullptr;       // "Todos" and the clients' cities

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    finance::multiempresa::PercorrerFiliais m_filiais;
};

namespace finance {
// Registers "TFPar_TitulosAVencerVencidos" (freed after its run).
void RegistrarTitulosMultiEmpresa();
}
