<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>browser::DomBridgeScript</name>
    <message>
        <source>the browser</source>
        <extracomment>The browser object, above the page&apos;s document: what a path of no names reaches.</extracomment>
        <translation>浏览器</translation>
    </message>
    <message>
        <source>the page holds no document</source>
        <translation>页面中没有文档</translation>
    </message>
    <message>
        <source>%1 has no member &quot;%2&quot;</source>
        <extracomment>%1 is an object of the page, as &quot;Document.Body&quot;; %2 the name of the member it lacks.</extracomment>
        <translation>%1 没有成员“%2”</translation>
    </message>
    <message>
        <source>the page has no %1</source>
        <translation>页面中没有 %1</translation>
    </message>
    <message>
        <source>%1 is not an object</source>
        <translation>%1 不是对象</translation>
    </message>
    <message>
        <source>the page refused the access</source>
        <translation>页面拒绝了此次访问</translation>
    </message>
    <message>
        <source>the page gave an answer that cannot be read</source>
        <translation>无法识别页面的响应</translation>
    </message>
</context>
<context>
    <name>browser::DomError</name>
    <message>
        <source>Cannot reach %1: %2.</source>
        <extracomment>%1 is what was read or written, as &quot;Document.Body.innerHTML&quot;; %2 is why it could not be.</extracomment>
        <translation>无法访问 %1：%2。</translation>
    </message>
    <message>
        <source>The browser is no longer there.</source>
        <translation>浏览器已关闭。</translation>
    </message>
</context>
<context>
    <name>browser::DomWriteBatch</name>
    <message>
        <source>Cannot write %1 with writes to another browser.</source>
        <translation>无法写入 %1：同一批写入不能分属不同的浏览器。</translation>
    </message>
</context>
<context>
    <name>browser::ScriptAnswer</name>
    <message>
        <source>the browser has no page</source>
        <translation>浏览器中没有页面</translation>
    </message>
    <message>
        <source>the page is not running</source>
        <translation>页面未在运行</translation>
    </message>
    <message>
        <source>the page went away before it answered</source>
        <translation>页面在响应前已关闭</translation>
    </message>
    <message>
        <source>the page stopped before it answered</source>
        <translation>页面在响应前已停止运行</translation>
    </message>
    <message>
        <source>the page went to another address before it answered</source>
        <translation>页面在响应前已跳转到其他地址</translation>
    </message>
    <message>
        <source>the page did not answer within %1 seconds</source>
        <translation>页面在 %1 秒内没有响应</translation>
    </message>
</context>
<context>
    <name>platform::HandlerDispatch</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>发生未知错误。</translation>
    </message>
</context>
</TS>
