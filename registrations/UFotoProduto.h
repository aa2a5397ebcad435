#pragma once
// "Foto": the photo of a product, a service or a seller (the opener says
// which and positions the data module's dataset of that kind; for a product
// it also gives the code). "Alterar foto" replaces it
// by a picture file; "Capturar foto" (Ctrl+T) takes one from the first
// camera and saves it in the capture folder.
#include "platform/camera/FonteQuadros.h"
#include "registrations/FotoProduto.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;

// The image area: the picture stretched proportionally and centred.
class AreaFoto : public QWidget {
public:
    explicit AreaFoto(QWidget* pai = nullptr);
    void DefinirImagem(const QImage& i);
    const QImage& Imagem() const { return m_imagem; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_imagem;
};

class TFFotoProduto : public QDialog {
    Q_OBJECT
public:
    // `tipo`: "Produto", "Servico", "Vendedor1" or "Vendedor2" (foto::AlvoDe).
    explicit TFFotoProduto(const QString& tipo, const QString& codigoProduto = {}, QWidget* pai = nullptr);
    ~TFFotoProduto() override;

    QPushButton* SBAlterarFoto = nullptr;
    AreaFoto* Image1 = nullptr;
    QWidget* VideoWindow1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // The picture-open dialog (tests answer it): the chosen file, or "" on cancel.
    static std::function<QString(QWidget*)> EscolherArquivo;
    // The camera; tests hand in a stored image.
    static std::function<std::unique_ptr<camera::FonteQuadros>()> CriarCamera;

    void FormCreate();
    void SBAlterarFotoClick();
    void Capturarfoto1Click();
    // The file shown ("" when none).
    const QString& ArquivoMostrado() const { return m_arquivo; }

private:
    void mostrar(const QString& arquivo);
    QString m_tipo, m_codigoProduto;
    foto::Alvo m_alvo;
    QString m_arquivo;
};

namespace registrations {
// Shows the photo window of that kind and product code modally (on the
// shared data module, which exists once a user has logged in).
void MostrarFoto(const QString& tipo, const QString& codigoProduto = {}, QWidget* pai = nullptr);
}

// "Descrição extendida": a long text in a read-only memo filling the window.
class QPlainTextEdit;
class TFAplicacaoDetalhada : public QDialog {
    Q_OBJECT
public:
    explicit TFAplicacaoDetalhada(const QString& texto = {}, QWidget* pai = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
};
