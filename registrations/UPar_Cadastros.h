#pragma once
// The parameter windows of the register reports ("Parâmetros"): each asks
// for a selection, builds it with bound values and shows its layout.
// Lists of names are turned back into codes through the item data.
#include "core/RelatorioParametros.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <functional>

class QComboBox;

namespace registrations {

// A list whose entries show names and carry codes ("Todos" first).
QComboBox* ListaDeCodigos(core::JanelaRelatorio& j, const QString& rotulo, db::Database& banco, const QString& sql,
                          const QString& todos = QStringLiteral("Todos"));
// The code of the chosen entry; empty on "Todos".
QString CodigoEscolhido(const QComboBox* lista);


// Registers the parameter windows; `cadastro` gives the registrations
// window's dataset of a name (null while that window is closed).
void RegistrarJanelasParametrosCadastros(std::function<db::Dataset*(const QString&)> cadastro);
}

class TFPar_CadClientes : public core::JanelaRelatorio {
    Q_OBJECT
public:
    TFPar_CadClientes(db::Database& banco, db::Dataset& clientes, QWidget* parent = nullptr);
    QComboBox *CBTipo, *CBUF, *CBGrupo, *CBVendedor;

protected:
    void Rodar() override;

private:
    db::Dataset& m_clientes;
};

class TFPar_ClientesVendedor : public core::JanelaRelatorio {
    Q_OBJECT
public:
    // `vendedores`: the drivers tab's dataset; its current seller is listed.
    TFPar_ClientesVendedor(db::Database& banco, db::Dataset& vendedores, QWidget* parent = nullptr);
    QComboBox* CBGrupo;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    db::Dataset& m_vendedores;
};

class TFPar_ClientesCompletoVendedor : public core::JanelaRelatorio {
    Q_OBJECT
public:
    TFPar_ClientesCompletoVendedor(db::Database& banco, db::Dataset& vendedores, QWidget* parent = nullptr);
    QComboBox* CBBairro;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    db::Dataset& m_vendedores;
};

class TFPar_ClientesCidadeBairro : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_ClientesCidadeBairro(db::Database& banco, QWidget* parent = nullptr);
    QComboBox *CBTipoRelatorio, *CBUF, *CBCidade, *CBBairro, *CBGrupo, *CBVendedor, *CBTipoClientes;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

class TFPar_ClientesDataCadastro : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_ClientesDataCadastro(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBVendedor;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

class TFPar_ClientesGrupo : public core::JanelaRelatorio {
    Q_OBJECT
public:
    // `ordemClientes`: the clients tab's index fields.
    TFPar_ClientesGrupo(db::Database& banco, QString ordemClientes, QWidget* parent = nullptr);
    QComboBox* CBGrupo;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    QString m_ordem;
};

class TFPar_CadastrototalProdutos : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_CadastrototalProdutos(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBOrdem;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
